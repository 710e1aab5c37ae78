#include <gtest/gtest.h>

#include "rating_fixture.h"

namespace drevlin::testing {
namespace {

PeImageBuilder T() { return PeImageBuilder::Typical(); }

TEST(ClosingRules, EachRuleAddsItsPoints) {
  const std::string_view exe = "/scan/x.exe";
  ExpectPoints({
      {"C1 data base at the last section (+S9)", T().BaseOfData(0x4000), exe, 0, 16},
      {"C4 code base 0x400000 (+C3)", T().BaseOfCode(0x400000), exe, 0, 18},
      {"C4 code base 0x10000000 (+C3)", T().BaseOfCode(0x10000000), exe, 0, 18},
      {"C5 image base 0x20000000", T().ImageBase(0x20000000), exe, 0, 15},
      {"C5 image base 0x1FFFFFFF", T().ImageBase(0x1FFFFFFF), exe, 0, 13},
      {"C6 file alignment 0x200", T().FileAlignment(0x200), exe, 0, 11},
  });
}

TEST(ClosingRules, LevelBoundaries) {
  const std::pair<std::int32_t, std::string_view> cases[] = {
      {5, " 低"}, {15, " 低"}, {16, " 中"}, {35, " 中"}, {36, " 高"}, {250, " 高"}};
  for (const auto& [percent, level] : cases) EXPECT_EQ(LevelText(percent), level) << percent;
}

// Exactly 50 points, three sections and version information: 50 / 6 = 8,
// D = 40, 8 * 100 / 200 = 4 %.
TEST(ClosingRules, VersionWeightingCanDropAFindingBelowFivePercent) {
  PeImageBuilder b = T();
  b.Section(1).name = "UPX0";  // S2 2 + S3 2
  b.DataDirectory(1, 0x2000, 40);  // H2 5
  b.VersionInfo(0x409, 0x4b0, std::nullopt);
  PeImageBuilder three = b;
  three.ClearSections();
  for (std::size_t i : {0u, 1u, 3u}) three.AddSection(b.Section(i));
  // 10 typical - 3 (no version) + ... : hidden 10, [ 7, ( 7, .scr 7.
  const Verdict v = Rate(three, "/scan/x[1](2).scr", 0x2);
  EXPECT_TRUE(v.versionInfoRead);
  EXPECT_EQ(v.points, 8);
  EXPECT_EQ(v.divisor, 40);
  EXPECT_EQ(v.percent, 4);
  EXPECT_FALSE(v.listed);
}

// The percentage is shown as computed, above 100 too.
TEST(ClosingRules, PercentCanExceedAHundred) {
  // Ten more resource sections over the same embedded "MZ": 50 points each.
  PeImageBuilder b = PeImageBuilder::Dropper();
  for (std::uint32_t i = 0; i < 10; ++i) b.AddSection({".rsrc", 0x5000 + 0x1000 * i, 0x200, 0x200, 0xA00});
  const Verdict v = Rate(b);
  EXPECT_EQ(v.points, 13 + 11 * 50);
  EXPECT_EQ(v.divisor, 95);
  EXPECT_EQ(v.percent, 118);
  EXPECT_EQ(v.level, " 高");
}

}  // namespace
}  // namespace drevlin::testing
