/*
 * Tests the level limits in ascending order; each relies on the earlier ones failing.
 */
#include "rating/verdict.h"

namespace drevlin {

Level LevelOf(std::int32_t percent) {
  if (percent < 5) return Level::kNone;
  if (percent <= 15) return Level::kLow;
  if (percent <= 35) return Level::kMedium;
  return Level::kHigh;
}

}  // namespace drevlin
