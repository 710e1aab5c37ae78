#include <gtest/gtest.h>

#include "rating_fixture.h"

namespace drevlin::testing {
namespace {

PeImageBuilder T() { return PeImageBuilder::Typical(); }

// The typical image with its second section (.rdata, at BaseOfData) renamed.
PeImageBuilder Renamed(std::string name) {
  PeImageBuilder b = T();
  b.Section(1).name = std::move(name);
  return b;
}

PeImageBuilder Characteristics(std::size_t section, std::uint32_t value) {
  PeImageBuilder b = T();
  b.Section(section).characteristics = value;
  return b;
}

// The hits of the sections before the excluded one stay; the verdict names
// the section that ended it.
TEST(SectionRules, ExcludedNamesEndTheRating) {
  const struct {
    const char* name;
    std::size_t section;
    std::string_view hits;
  } cases[] = {
      {".petite", 1, "H3 H5 H11 H13 H14 H16 H19"},
      {"A", 1, "H3 H5 H11 H13 H14 H16 H19"},
      {"2", 1, "H3 H5 H11 H13 H14 H16 H19"},
      {"H26xColo", 1, "H3 H5 H11 H13 H14 H16 H19"},
      {"LIST1B_T", 1, "H3 H5 H11 H13 H14 H16 H19"},
      {"/", 1, "H3 H5 H11 H13 H14 H16 H19"},
      {".petite", 0, "H3 H5 H11 H13 H14 H16 H19"},
      {".petite", 3, "H3 H5 H11 H13 H14 H16 H19 S9@1"},
  };
  for (const auto& c : cases) {
    PeImageBuilder b = T().DataDirectory(5, 1, 1);
    b.Section(c.section).name = c.name;
    const Verdict v = Rate(b, "/scan/x[1].scr", 0xFFFFFFFF);
    EXPECT_EQ(v.outcome, RatingOutcome::kExcludedSection) << c.name;
    EXPECT_EQ(v.stopSection, static_cast<std::int32_t>(c.section)) << c.name;
    EXPECT_EQ(HitsText(v), c.hits) << c.name << " at " << c.section;
    EXPECT_EQ(v.percent, 0) << c.name;
    EXPECT_FALSE(v.Listed()) << c.name;
  }
  EXPECT_EQ(Rate(Renamed("Z")).outcome, RatingOutcome::kListed);
}

TEST(SectionRules, NamesAndFlags) {
  const std::string_view exe = "/scan/x.exe";
  ExpectRules({
      {"S1-S4 silent on standard names", T(), exe, 0, 13, "H11 S9@1 C6 V1"},
      {"S2 packer UPX0 + S3", Renamed("UPX0"), exe, 0, 17, "H11 S2@1(2) S3@1 S9@1 C6 V1"},
      {"S2 packer CODE + S3", Renamed("CODE"), exe, 0, 17, "H11 S2@1(2) S3@1 S9@1 C6 V1"},
      {"S2 .textbss", Renamed(".textbss"), exe, 0, 18, "H11 S2@1 S9@1 C6 V1"},
      {"S2 fragment .tex", Renamed(".tex"), exe, 0, 13, "H11 S9@1 C6 V1"},
      {"S3+S4 empty name", Renamed(""), exe, 0, 20, "H11 S3@1 S4@1 S9@1 C6 V1"},
      // Eight bytes, no terminator: the name stops before VirtualSize.
      {"S2+S3 full 8 bytes", Renamed("abcdefgh"), exe, 0, 20, "H11 S2@1 S3@1 S9@1 C6 V1"},
      {"S5 writable .text", Characteristics(0, 0xE0000020), exe, 0, 33, "H11 S5@0(20) S9@1 C6 V1"},
      {"S5 writable .rdata", Characteristics(1, 0xC0000040), exe, 0, 23, "H11 S5@1 S9@1 C6 V1"},
      {"S5 writable .data", Characteristics(2, 0xC0000040), exe, 0, 13, "H11 S9@1 C6 V1"},
      {"S5 exactly 0x80000000", Characteristics(1, 0x80000000), exe, 0, 13, "H11 S9@1 C6 V1"},
      {"S5 writable UPX1", [] {
         PeImageBuilder b = Renamed("UPX1");
         b.Section(1).characteristics = 0xC0000040;
         return b;
       }(), exe, 0, 27, "H11 S2@1(2) S3@1 S5@1 S9@1 C6 V1"},
      {"S6 no raw pointer", [] { PeImageBuilder b = T(); b.Section(2).pointerToRawData = 0; return b; }(), exe, 0, 18,
       "H11 S9@1 S6@2 C6 V1"},
      {"S7 no raw size", [] { PeImageBuilder b = T(); b.Section(2).sizeOfRawData = 0; return b; }(), exe, 0, 15,
       "H11 S9@1 S7@2 C6 V1"},
  });
}

// S8 and S9 count only the section at the base; C3/C4 follow BaseOfCode.
TEST(SectionRules, CodeAndDataBases) {
  const std::string_view exe = "/scan/x.exe";
  ExpectRules({
      {"S8 code base at .data", T().BaseOfCode(0x3000), exe, 0, 20, "H11 S9@1 S8@2 C4 C6 V1"},
      {"S8 code base at .rsrc", T().BaseOfCode(0x4000), exe, 0, 15, "H11 S9@1 C4 C6 V1"},
      {"S8 code base nowhere", T().BaseOfCode(0x5000), exe, 0, 20, "H11 S9@1 C3 C4 C6 V1"},
      {"S9 data base at .data", T().BaseOfData(0x3000), exe, 0, 10, "H11 C6 V1"},
      {"S9 both bases at .text", T().BaseOfData(0x1000), exe, 0, 10, "H11 C6 V1"},
  });
  // 10 points is 4 %: one point short of being listed.
  const Verdict v = Rate(T().BaseOfData(0x3000));
  EXPECT_EQ(v.percent, 4);
  EXPECT_EQ(v.outcome, RatingOutcome::kBelowThreshold);
  EXPECT_EQ(v.level, Level::kNone);
}

TEST(SectionRules, EmbeddedImageInResources) {
  const std::uint32_t r = 0xA00;
  const auto withPe = [&](PeImageBuilder b, std::uint32_t e) {
    return b.Put32(r + 0x9C, e).Put32(r + e + 0x60, 0x00004550);
  };
  PeImageBuilder twoResources = PeImageBuilder::Dropper();
  twoResources.AddSection({".rsrc", 0x5000, 0x200, 0x200, r, 0x40000040});
  // The 'PE' test in the first .rsrc, the "MZ" test (which ignores what
  // came before) in the second.
  PeImageBuilder peThenMz = withPe(T(), 0x100);
  peThenMz.AddSection({".rsrc", 0x5000, 0x200, 0x200, 0xC00, 0x40000040});
  peThenMz.Put16(0xC00 + 0x60, 0x5A4D);
  ExpectRules({
      {"MZ at R+0x60", PeImageBuilder::Dropper(), "/scan/x.exe", 0, 63, "H11 S9@1 S10@3 C6 V1"},
      {"PE at R+E+0x60", withPe(T(), 0x100), "/scan/x.exe", 0, 63, "H11 S9@1 S10@3 C6 V1"},
      {"MZ and PE count once", withPe(PeImageBuilder::Dropper(), 0x100), "/scan/x.exe", 0, 63,
       "H11 S9@1 S10@3 C6 V1"},
      {"PE test needs E below the size", withPe(T(), 4097), "/scan/x.exe", 0, 13, "H11 S9@1 C6 V1"},
      {"MZ counts per .rsrc section", twoResources, "/scan/x.exe", 0, 113, "H11 S9@1 S10@3 S10@4 C6 V1"},
      {"PE, then MZ in a later .rsrc", peThenMz, "/scan/x.exe", 0, 113, "H11 S9@1 S10@3 S10@4 C6 V1"},
  });
  // Raw data past the file's end: the section still counts as a resource
  // section, but nothing is looked for.
  PeImageBuilder past = PeImageBuilder::Dropper();
  past.Section(3).pointerToRawData = 4096;
  const Verdict v = Rate(past);
  EXPECT_EQ(HitsText(v), "H11 S9@1 C6 V1");
  EXPECT_EQ(v.divisor, 45);
}

// BaseOfCode 0 never sets resourceSectionSeen: no embedded-image test, the
// smaller divisor, and no version weighting even with version information.
TEST(SectionRules, BaseOfCodeZeroIgnoresTheResourceSection) {
  const Verdict v = Rate(PeImageBuilder::Dropper().BaseOfCode(0).VersionInfo(0x409, 0x4b0, u"Acme"));
  EXPECT_EQ(HitsText(v), "H11 S9@1 C3 C4 C6 V1");
  EXPECT_EQ(v.points, 20);
  EXPECT_EQ(v.divisor, 30);
  EXPECT_FALSE(v.versionInfoRead);
  EXPECT_EQ(v.company, "");
  EXPECT_EQ(v.percent, 13);
}

// 65,535 section headers, nearly all past the buffer: every one is visited
// (reading zero) and the sums stay exact. The first hits are kept one by
// one; past them each rule's hits on further sections fold into one, and the
// closing rules still follow.
TEST(SectionRules, MaximalSectionCountStaysInBoundsAndFoldsTheHits) {
  PeImageBuilder b = T();
  b.FileSize(WorkBuffer::kSize).NumberOfSections(0xFFFF).NtOffset(WorkBuffer::kSize - 0x200);
  b.ClearSections();
  const Verdict v = Rate(b);
  // Each zero header: S3 2 + S4 5 + S6 5 + S7 2; then C2, C3, C6, V1.
  const std::int64_t points = 5 + 14 * 65535 + 5 + 5 + 2 + 3;
  const std::int64_t divisor = 5 * 65535 + 10;
  EXPECT_EQ(v.points, points);
  EXPECT_EQ(v.divisor, divisor);
  EXPECT_EQ(v.percent, points * 100 / (5 * divisor));

  // H11, then four hits for each of sections 0 to 62, then three of section
  // 63; S7 folds from section 63 on, the others from section 64 on.
  ASSERT_EQ(v.hits.size(), Verdict::kUnfoldedHits + 8);
  EXPECT_EQ(v.hits.front(), (RuleHit{RuleId::kH11, 5}));
  EXPECT_EQ(v.hits[252], (RuleHit{RuleId::kS7, 2, 62}));
  EXPECT_EQ(v.hits[255], (RuleHit{RuleId::kS6, 5, 63}));
  const std::vector<RuleHit> folded(v.hits.begin() + 256, v.hits.end());
  EXPECT_EQ(folded, (std::vector<RuleHit>{{RuleId::kS7, 2 * 65472, 63, 65472},
                                          {RuleId::kS3, 2 * 65471, 64, 65471},
                                          {RuleId::kS4, 5 * 65471, 64, 65471},
                                          {RuleId::kS6, 5 * 65471, 64, 65471},
                                          {RuleId::kC2, 5},
                                          {RuleId::kC3, 5},
                                          {RuleId::kC6, 2},
                                          {RuleId::kV1, 3}}));
}

// Past the bound, a folded hit follows its rule across the sections it
// skips, a rule that first fires there still gets a hit, and the closing
// rules and the division by the version information end the list.
TEST(SectionRules, FoldedHitsKeepEveryRuleAndTheDivision) {
  PeImageBuilder b = PeImageBuilder::Typical().VersionInfo(0x0409, 0x04b0, u"Acme Ltd").FileSize(0x8000);
  // The raw data moves behind a section table of 304 headers: the typical
  // four, then "UPX1" (S2 S3 S6 S7) and empty names (S3 S4 S6 S7) in turn.
  for (std::uint32_t i = 0; i < 4; ++i) b.Section(i).pointerToRawData = 0x4000 + 0x200 * i;
  for (int i = 4; i < 304; ++i) b.AddSection({.name = i % 2 == 0 ? "UPX1" : ""});
  const Verdict v = Rate(b);
  ASSERT_EQ(v.hits.size(), Verdict::kUnfoldedHits + 7);
  // Sections 4 to 66 and half of 67 fill the bound.
  EXPECT_EQ(v.hits[255], (RuleHit{RuleId::kS4, 5, 67}));
  Verdict tail;
  tail.hits.assign(v.hits.begin() + 256, v.hits.end());
  EXPECT_EQ(HitsText(tail), "S6@67x237(1185) S7@67x237(474) S2@68x118(236) S3@68x236(472) S4@69x118(590) C6 V2(-3134)");
  EXPECT_EQ(v.points, 626);  // (5 + 3 + 150 * 11 + 150 * 14 + 2) / 6
  EXPECT_EQ(v.divisor, 5 * 304 + 25);
  EXPECT_EQ(v.company, "Acme Ltd");
}

}  // namespace
}  // namespace drevlin::testing
