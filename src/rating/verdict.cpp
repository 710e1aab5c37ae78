#include "rating/verdict.h"

namespace drevlin {

std::string_view OutcomeDescription(RatingOutcome outcome) {
  switch (outcome) {
    case RatingOutcome::kCannotOpen: return "not a regular file, or it could not be opened";
    case RatingOutcome::kTooSmall: return "smaller than 1,024 bytes";
    case RatingOutcome::kTooLarge: return "larger than 2 MiB";
    case RatingOutcome::kNoMzSignature: return "does not start with \"MZ\"";
    case RatingOutcome::kNtOffsetPastEnd: return "the PE header offset (e_lfanew) points past the end of the file";
    case RatingOutcome::kNoPeSignature: return "no PE signature where e_lfanew points";
    case RatingOutcome::kPe32Plus: return "a 64-bit (PE32+) image, which is not rated";
    case RatingOutcome::kNative: return "a native-subsystem image, which is never listed";
    case RatingOutcome::kOneSection: return "an image with exactly one section, which is never listed";
    case RatingOutcome::kExcludedSection: return "a section name from the exclusion list";
    case RatingOutcome::kBelowThreshold: return "rated below 5 %";
    case RatingOutcome::kListed: return "rated 5 % or more";
  }
  return "unknown outcome";  // only for a value outside the enumeration
}

Level LevelOf(std::int32_t percent) {
  if (percent < 5) return Level::kNone;
  if (percent <= 15) return Level::kLow;
  if (percent <= 35) return Level::kMedium;
  return Level::kHigh;
}

}  // namespace drevlin
