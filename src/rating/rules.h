#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "rating/image_reader.h"
#include "rating/rating_state.h"
#include "rating/verdict.h"

// The three stages of a rating, in the order they run. Each returns the
// outcome that ends the rating early, or nothing to go on. Every rule that
// applies goes through RatingState::Fire, which takes its points from the
// rule table (FireVarying for the rules whose points the table says vary),
// so it is recorded as a hit.
namespace drevlin::rules {

// Identity checks and H1-H19 (headers, attributes, file name, extension).
std::optional<RatingOutcome> ApplyHeaderRules(const ImageReader& image, std::string_view path,
                                              std::uint32_t attributes, RatingState& state);
// S1-S10, over every section header.
std::optional<RatingOutcome> ApplySectionRules(const ImageReader& image, RatingState& state);
// C1-C6, the version weighting and the percentage.
void ApplyClosingRules(const ImageReader& image, RatingState& state);

}  // namespace drevlin::rules
