#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/display_text.h"

namespace drevlin::cli {

// Columns `text` takes on a terminal, close enough for alignment: one per
// character, two for the East Asian wide ranges.
std::size_t DisplayWidth(std::string_view text);

// `text` cut to at most `width` columns, ending in "…" when it was cut.
std::string FitToWidth(std::string_view text, std::size_t width);

}  // namespace drevlin::cli
