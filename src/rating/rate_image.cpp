/*
 * Runs the header, section and closing rules over one image, in that order, and moves what they
 * gathered in one shared RatingState into a Verdict. The section rules start from the layout held
 * in that state, so they cannot run first. Only the first two stages can end a rating early.
 */
#include "rating/rate_image.h"

#include <utility>

#include "rating/rules.h"

namespace drevlin {

Verdict RateImage(std::span<const std::uint8_t> bytes, std::uint64_t fileSize, std::string_view path,
                  std::uint32_t attributes) {
  return RateImage(ImageReader(bytes), fileSize, path, attributes);
}

Verdict RateImage(const ImageReader& image, std::uint64_t fileSize, std::string_view path, std::uint32_t attributes) {
  RatingState state;
  state.fileSize = fileSize;

  Verdict verdict;
  auto stop = rules::ApplyHeaderRules(image, path, attributes, state);
  if (!stop) stop = rules::ApplySectionRules(image, state);
  if (!stop) rules::ApplyClosingRules(image, state);

  // An early stop keeps what had fired by then; divisor, percent and level
  // stay 0 and kNone.
  verdict.hits = std::move(state.hits);
  verdict.points = state.points;
  if (stop) {
    verdict.outcome = *stop;
    verdict.stopSection = state.stopSection;
    return verdict;
  }
  verdict.divisor = state.divisor;
  verdict.percent = state.percent;
  verdict.versionInfoRead = state.versionInfoRead;
  verdict.company = std::move(state.companyName);
  // LevelOf also decides the listing: 4 gives kNone and so kBelowThreshold, 5 gives kLow and so
  // kListed.
  verdict.level = LevelOf(state.percent);
  verdict.outcome = verdict.level != Level::kNone ? RatingOutcome::kListed : RatingOutcome::kBelowThreshold;
  return verdict;
}

}  // namespace drevlin
