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

TEST(SectionRules, ExcludedNamesEndTheRating) {
  for (const char* name : {".petite", "A", "2", "H26xColo", "LIST1B_T", "/"}) {
    const Verdict v = Rate(Renamed(name).DataDirectory(5, 1, 1), "/scan/x[1].scr", 0xFFFFFFFF);
    EXPECT_EQ(v.outcome, RatingOutcome::kExcluded) << name;
  }
  EXPECT_NE(Rate(Renamed("Z")).outcome, RatingOutcome::kExcluded);
}

TEST(SectionRules, NamesAndFlags) {
  const std::string_view exe = "/scan/x.exe";
  ExpectPoints({
      {"S1-S4 silent on standard names", T(), exe, 0, 13},
      {"S2 packer UPX0 + S3", Renamed("UPX0"), exe, 0, 17},
      {"S2 packer CODE + S3", Renamed("CODE"), exe, 0, 17},
      {"S2 .textbss", Renamed(".textbss"), exe, 0, 18},
      {"S2 fragment .tex", Renamed(".tex"), exe, 0, 13},
      {"S3+S4 empty name", Renamed(""), exe, 0, 20},
      // Eight bytes, no terminator: the name stops before VirtualSize.
      {"S2+S3 full 8 bytes", Renamed("abcdefgh"), exe, 0, 20},
      {"S5 writable .text", Characteristics(0, 0xE0000020), exe, 0, 33},
      {"S5 writable .rdata", Characteristics(1, 0xC0000040), exe, 0, 23},
      {"S5 writable .data", Characteristics(2, 0xC0000040), exe, 0, 13},
      {"S5 exactly 0x80000000", Characteristics(1, 0x80000000), exe, 0, 13},
      {"S5 writable UPX1", [] {
         PeImageBuilder b = Renamed("UPX1");
         b.Section(1).characteristics = 0xC0000040;
         return b;
       }(), exe, 0, 27},
      {"S6 no raw pointer", [] { PeImageBuilder b = T(); b.Section(2).pointerToRawData = 0; return b; }(), exe, 0, 18},
      {"S7 no raw size", [] { PeImageBuilder b = T(); b.Section(2).sizeOfRawData = 0; return b; }(), exe, 0, 15},
  });
}

// S8 and S9 count only the section at the base; C3/C4 follow BaseOfCode.
TEST(SectionRules, CodeAndDataBases) {
  const std::string_view exe = "/scan/x.exe";
  ExpectPoints({
      {"S8 code base at .data (+C4)", T().BaseOfCode(0x3000), exe, 0, 20},
      {"S8 code base at .rsrc (+C4)", T().BaseOfCode(0x4000), exe, 0, 15},
      {"S8 code base nowhere (C3+C4)", T().BaseOfCode(0x5000), exe, 0, 20},
      {"S9 data base at .data", T().BaseOfData(0x3000), exe, 0, 10},
      {"S9 both bases at .text", T().BaseOfData(0x1000), exe, 0, 10},
  });
  // 10 points is 4 %: one point short of being listed.
  const Verdict v = Rate(T().BaseOfData(0x3000));
  EXPECT_EQ(v.percent, 4);
  EXPECT_FALSE(v.listed);
}

TEST(SectionRules, EmbeddedImageInResources) {
  const std::uint32_t r = 0xA00;
  const auto withPe = [&](PeImageBuilder b, std::uint32_t e) {
    return b.Put32(r + 0x9C, e).Put32(r + e + 0x60, 0x00004550);
  };
  PeImageBuilder twoResources = PeImageBuilder::Dropper();
  twoResources.AddSection({".rsrc", 0x5000, 0x200, 0x200, r, 0x40000040});
  ExpectPoints({
      {"MZ at R+0x60", PeImageBuilder::Dropper(), "/scan/x.exe", 0, 63},
      {"PE at R+E+0x60", withPe(T(), 0x100), "/scan/x.exe", 0, 63},
      {"MZ and PE count once", withPe(PeImageBuilder::Dropper(), 0x100), "/scan/x.exe", 0, 63},
      {"PE test needs E below the size", withPe(T(), 4097), "/scan/x.exe", 0, 13},
      {"MZ counts per .rsrc section", twoResources, "/scan/x.exe", 0, 113},
  });
  // Raw data past the file's end: the section still counts as a resource
  // section, but nothing is looked for.
  PeImageBuilder past = PeImageBuilder::Dropper();
  past.Section(3).pointerToRawData = 4096;
  const Verdict v = Rate(past);
  EXPECT_EQ(v.points, 13);
  EXPECT_EQ(v.divisor, 45);
}

// BaseOfCode 0 never sets resourceSectionSeen: no embedded-image test, the
// smaller divisor, and no version weighting even with version information.
TEST(SectionRules, BaseOfCodeZeroIgnoresTheResourceSection) {
  const Verdict v = Rate(PeImageBuilder::Dropper().BaseOfCode(0).VersionInfo(0x409, 0x4b0, u"Acme"));
  EXPECT_EQ(v.points, 20);  // 13 + C3 5 + C4 2
  EXPECT_EQ(v.divisor, 30);
  EXPECT_FALSE(v.versionInfoRead);
  EXPECT_EQ(v.company, "");
  EXPECT_EQ(v.percent, 13);
}

// 65,535 section headers, nearly all past the buffer: every one is visited
// (reading zero) and the sums stay exact.
TEST(SectionRules, MaximalSectionCountStaysInBounds) {
  PeImageBuilder b = T();
  b.FileSize(WorkBuffer::kSize).NumberOfSections(0xFFFF).NtOffset(WorkBuffer::kSize - 0x200);
  b.ClearSections();
  const Verdict v = Rate(b);
  // Each zero header: S3 2 + S4 5 + S6 5 + S7 2.
  const std::int64_t points = 5 + 14 * 65535 + 5 + 5 + 2 + 3;
  const std::int64_t divisor = 5 * 65535 + 10;
  EXPECT_EQ(v.points, points);
  EXPECT_EQ(v.divisor, divisor);
  EXPECT_EQ(v.percent, points * 100 / (5 * divisor));
}

}  // namespace
}  // namespace drevlin::testing
