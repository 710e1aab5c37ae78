#include "rating/rate_image.h"

#include "rating/rules.h"

namespace drevlin {

Verdict RateImage(std::span<const std::uint8_t> bytes, std::uint64_t fileSize, std::string_view path,
                  std::uint32_t attributes) {
  const ImageReader image(bytes);
  RatingState state;
  state.fileSize = fileSize;

  Verdict verdict;
  auto stop = rules::ApplyHeaderRules(image, path, attributes, state);
  if (!stop) stop = rules::ApplySectionRules(image, state);
  if (stop) {
    verdict.outcome = *stop;
    verdict.points = state.points;
    return verdict;
  }
  rules::ApplyClosingRules(image, state);

  verdict.points = state.points;
  verdict.divisor = state.divisor;
  verdict.percent = state.percent;
  verdict.versionInfoRead = state.versionInfoRead;
  verdict.company = std::move(state.companyName);
  verdict.listed = state.percent >= 5;
  verdict.outcome = verdict.listed ? RatingOutcome::kListed : RatingOutcome::kBelowThreshold;
  if (verdict.listed) verdict.level = LevelText(state.percent);
  return verdict;
}

}  // namespace drevlin
