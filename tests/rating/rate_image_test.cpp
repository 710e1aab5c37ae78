#include <gtest/gtest.h>

#include "rating_fixture.h"

namespace drevlin::testing {
namespace {

// The presets other tests build on: their verdicts must hold exactly.
TEST(TypicalImage, IsListedAtExactlyFivePercentWithoutVersionInfo) {
  const Verdict v = Rate(PeImageBuilder::Typical());
  EXPECT_EQ(v.outcome, RatingOutcome::kListed);
  EXPECT_EQ(HitsText(v), "H11 S9@1 C6 V1");
  EXPECT_EQ(v.points, 13);
  EXPECT_EQ(v.divisor, 45);
  EXPECT_EQ(v.percent, 5);
  EXPECT_EQ(v.level, Level::kLow);
  EXPECT_EQ(v.company, "");
  EXPECT_FALSE(v.versionInfoRead);
}

TEST(TypicalImage, VersionInfoTwinIsNotListed) {
  const Verdict v = Rate(PeImageBuilder::Typical().VersionInfo(0x0409, 0x04b0, u"Acme Ltd"));
  EXPECT_TRUE(v.versionInfoRead);
  EXPECT_EQ(HitsText(v), "H11 S9@1 C6 V2(-9)");  // 10 / 6 = 1
  EXPECT_EQ(v.points, 1);
  EXPECT_EQ(v.percent, 0);
  EXPECT_FALSE(v.Listed());
  EXPECT_EQ(v.outcome, RatingOutcome::kBelowThreshold);
  EXPECT_EQ(v.level, Level::kNone);
  EXPECT_EQ(v.company, "Acme Ltd");
}

TEST(TypicalImage, DropperIsListedMedium) {
  const Verdict v = Rate(PeImageBuilder::Dropper());
  EXPECT_EQ(HitsText(v), "H11 S9@1 S10@3 C6 V1");
  EXPECT_EQ(v.points, 63);
  EXPECT_EQ(v.percent, 28);
  EXPECT_EQ(v.level, Level::kMedium);
  EXPECT_TRUE(v.Listed());
}

// Hits add up to the total however a rating ends: listed, weighed down by
// version information (whose hit is negative), or stopped early. Rate()
// checks this for every rating the tests make; these are the presets under
// the names and attributes that fire the most rules.
TEST(Hits, AddUpToTheTotal) {
  const PeImageBuilder presets[] = {
      PeImageBuilder::Typical(),
      PeImageBuilder::Dropper(),
      PeImageBuilder::Typical().VersionInfo(0x0409, 0x04b0, u"Acme Ltd"),
      PeImageBuilder::Dropper().VersionInfo(0x0409, 0x04b0, std::nullopt).DataDirectory(5, 1, 1),
      PeImageBuilder::Typical().NumberOfSections(1),
  };
  for (const PeImageBuilder& image : presets) {
    for (const std::string_view path : {"/scan/x.exe", "/scan/x[1](2).exe2", "/scan/setup"}) {
      const Verdict v = Rate(image, path, 0xFFFFFFFF);
      EXPECT_FALSE(v.hits.empty()) << path;
      EXPECT_EQ(HitSum(v), v.points) << HitsText(v) << " on " << path;
    }
  }
}

}  // namespace
}  // namespace drevlin::testing
