/*
 * Rates built images and compares exact hits and numbers, so a changed weight or condition in the
 * closing rules shows. The rating tests alter a typical or dropper image and pass it through the
 * fixture; the percentage is points * 100 / (5 * divisor), rounded down. The level boundaries are
 * checked apart, straight from a percentage.
 */
#include <gtest/gtest.h>

#include "rating_fixture.h"

namespace drevlin::testing {
namespace {

PeImageBuilder T() { return PeImageBuilder::Typical(); }

TEST(ClosingRules, EachRuleFires) {
  const std::string_view exe = "/scan/x.exe";
  // Rows are read against the typical 13 points. The C4 rows show that rule staying silent: a code
  // base in no section adds C3's 5 points, but these two values do not add C4.
  ExpectRules({
      {"C1 data base at the last section", T().BaseOfData(0x4000), exe, 0, 16, "H11 S9@3 C1 C6 V1"},
      {"C4 code base 0x400000", T().BaseOfCode(0x400000), exe, 0, 18, "H11 S9@1 C3 C6 V1"},
      {"C4 code base 0x10000000", T().BaseOfCode(0x10000000), exe, 0, 18, "H11 S9@1 C3 C6 V1"},
      {"C5 image base 0x20000000", T().ImageBase(0x20000000), exe, 0, 15, "H11 S9@1 C5 C6 V1"},
      {"C5 image base 0x1FFFFFFF", T().ImageBase(0x1FFFFFFF), exe, 0, 13, "H11 S9@1 C6 V1"},
      {"C6 file alignment 0x200", T().FileAlignment(0x200), exe, 0, 11, "H11 S9@1 V1"},
  });
}

TEST(ClosingRules, LevelBoundaries) {
  const std::pair<std::int32_t, Level> cases[] = {{0, Level::kNone},    {4, Level::kNone},    {5, Level::kLow},
                                                  {15, Level::kLow},    {16, Level::kMedium}, {35, Level::kMedium},
                                                  {36, Level::kHigh},   {250, Level::kHigh}};
  for (const auto& [percent, level] : cases) EXPECT_EQ(LevelOf(percent), level) << percent;
}

// Exactly 50 points, three sections and version information: 50 / 6 = 8,
// D = 40, 8 * 100 / 200 = 4 %.
TEST(ClosingRules, VersionWeightingCanDropAFindingBelowFivePercent) {
  PeImageBuilder b = T();
  b.Section(1).name = "UPX0";  // S2 2 + S3 2
  b.DataDirectory(1, 0x2000, 40);  // H2 5
  b.VersionInfo(0x409, 0x4b0, std::nullopt);
  // Copied before clearing, because the loop still takes its sections from b; index 2 is the one
  // left out.
  PeImageBuilder three = b;
  three.ClearSections();
  for (std::size_t i : {0u, 1u, 3u}) three.AddSection(b.Section(i));
  // 10 typical - 3 (no version) + ... : hidden 10, [ 7, ( 7, .scr 7.
  const Verdict v = Rate(three, "/scan/x[1](2).scr", 0x2);
  // The division is one hit that takes away what it removes: 50 - 42 = 8.
  EXPECT_EQ(HitsText(v), "H2 H11 H13 H16 H17 H19 S2@1(2) S3@1 S9@1 C6 V2(-42)");
  EXPECT_TRUE(v.versionInfoRead);
  // Before the division the hits add up, in the order listed, to 5 + 5 + 10 + 7 + 7 + 7 + 2 + 2 +
  // 3 + 2 = 50.
  EXPECT_EQ(v.points, 8);
  EXPECT_EQ(v.divisor, 40);
  EXPECT_EQ(v.percent, 4);
  // Undivided, 50 points would have given 25 %.
  EXPECT_EQ(v.outcome, RatingOutcome::kBelowThreshold);
}

// The percentage is shown as computed, above 100 too.
TEST(ClosingRules, PercentCanExceedAHundred) {
  // Ten more resource sections over the same embedded "MZ": 50 points each.
  PeImageBuilder b = PeImageBuilder::Dropper();
  for (std::uint32_t i = 0; i < 10; ++i) b.AddSection({".rsrc", 0x5000 + 0x1000 * i, 0x200, 0x200, 0xA00});
  const Verdict v = Rate(b);
  EXPECT_EQ(HitsText(v), "H11 S9@1 S10@3 S10@4 S10@5 S10@6 S10@7 S10@8 S10@9 S10@10 S10@11 S10@12 S10@13 C6 V1");
  EXPECT_EQ(v.points, 13 + 11 * 50);
  EXPECT_EQ(v.divisor, 95);
  // 563 * 100 / 475 is 118.5, rounded down.
  EXPECT_EQ(v.percent, 118);
  EXPECT_EQ(v.level, Level::kHigh);
}

}  // namespace
}  // namespace drevlin::testing
