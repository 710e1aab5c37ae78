#include <gtest/gtest.h>

#include "rating_fixture.h"

namespace drevlin::testing {
namespace {

// The presets other tests build on: their points must hold exactly.
TEST(TypicalImage, IsListedAtExactlyFivePercentWithoutVersionInfo) {
  const Verdict v = Rate(PeImageBuilder::Typical());
  EXPECT_EQ(v.outcome, RatingOutcome::kListed);
  EXPECT_EQ(v.points, 13);
  EXPECT_EQ(v.divisor, 45);
  EXPECT_EQ(v.percent, 5);
  EXPECT_EQ(v.level, " 低");
  EXPECT_EQ(v.company, "");
  EXPECT_FALSE(v.versionInfoRead);
}

TEST(TypicalImage, VersionInfoTwinIsNotListed) {
  const Verdict v = Rate(PeImageBuilder::Typical().VersionInfo(0x0409, 0x04b0, u"Acme Ltd"));
  EXPECT_TRUE(v.versionInfoRead);
  EXPECT_EQ(v.points, 1);  // 10 / 6
  EXPECT_EQ(v.percent, 0);
  EXPECT_FALSE(v.listed);
  EXPECT_EQ(v.outcome, RatingOutcome::kBelowThreshold);
  EXPECT_EQ(v.company, "Acme Ltd");
}

TEST(TypicalImage, DropperIsListedMedium) {
  const Verdict v = Rate(PeImageBuilder::Dropper());
  EXPECT_EQ(v.points, 63);
  EXPECT_EQ(v.percent, 28);
  EXPECT_EQ(v.level, " 中");
}

}  // namespace
}  // namespace drevlin::testing
