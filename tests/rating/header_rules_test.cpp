#include <gtest/gtest.h>

#include "rating_fixture.h"

namespace drevlin::testing {
namespace {

PeImageBuilder T() { return PeImageBuilder::Typical(); }

// The typical image scores 13; each row changes one thing. Rows come in
// pairs at a boundary where it matters.
TEST(HeaderRules, EachRuleAddsItsPoints) {
  constexpr std::string_view exe = "/scan/x.exe";
  constexpr std::string_view dll = "/scan/x.dll";  // keeps H6 out of the relocation rows
  ExpectPoints({
      {"baseline", T(), exe, 0, 13},
      // H1 sets 15 (headers inside the MZ header; e_lfanew shares bytes with
      // SectionAlignment, which no rule reads).
      {"H1 N=4", T().NtOffset(4), exe, 0, 28},
      {"H2 import 40", T().DataDirectory(1, 0x2000, 40), exe, 0, 18},
      {"H2 import 1", T().DataDirectory(1, 0x2000, 1), exe, 0, 18},
      {"H2 import 41", T().DataDirectory(1, 0x2000, 41), exe, 0, 13},
      {"H2 import 0", T().DataDirectory(1, 0, 0), exe, 0, 13},
      {"H3 reloc 12", T().DataDirectory(5, 0x5000, 12), dll, 0, 23},
      {"H3 reloc 13", T().DataDirectory(5, 0x5000, 13), dll, 0, 13},
      {"H4 reloc > size", T().DataDirectory(5, 0x5000, 4097), dll, 0, 18},
      {"H4 reloc = size", T().DataDirectory(5, 0x5000, 4096), dll, 0, 13},
      {"H5 reloc VA 72", T().DataDirectory(5, 72, 100), dll, 0, 18},
      {"H5 reloc VA 73", T().DataDirectory(5, 73, 100), dll, 0, 13},
      {"H6 exe", T().DataDirectory(5, 0x5000, 100), exe, 0, 18},
      {"H6 EXE", T().DataDirectory(5, 0x5000, 100), "/scan/x.EXE", 0, 18},
      {"H6 exe2 (+H19)", T().DataDirectory(5, 0x5000, 100), "/scan/x.exe2", 0, 25},
      {"H6 ex", T().DataDirectory(5, 0x5000, 100), "/scan/x.ex", 0, 13},
      {"H6 needs relocs", T(), exe, 0, 13},
      {"H7 TLS VA 72", T().DataDirectory(9, 72, 24), exe, 0, 18},
      {"H7 TLS VA 73", T().DataDirectory(9, 73, 24), exe, 0, 13},
      {"H8 bound 32", T().DataDirectory(11, 0x300, 32), exe, 0, 18},
      {"H8 bound 33", T().DataDirectory(11, 0x300, 33), exe, 0, 13},
      {"H9 bound > size", T().DataDirectory(11, 0x300, 4097), exe, 0, 18},
      {"H10 IAT > size", T().DataDirectory(12, 0x2000, 4097), exe, 0, 18},
      {"H10 IAT = size", T().DataDirectory(12, 0x2000, 4096), exe, 0, 13},
      {"H11 checksum set", T().CheckSum(0x1234), exe, 0, 8},
      // Two sections visited: H12, C1 (.rdata is last and holds BaseOfData).
      {"H12 two sections", T().NumberOfSections(2), exe, 0, 18},
      {"H13 hidden", T(), exe, 0x2, 23},
      {"H14 read-only", T(), exe, 0x1, 16},
      {"H13+H14 failed query", T(), exe, 0xFFFFFFFF, 26},
      // BaseOfData off every section: S9's 3 go, C2's 5 come.
      {"H15 data base 0x3FF", T().BaseOfData(0x3FF), exe, 0, 20},
      {"H15 data base 0x400", T().BaseOfData(0x400), exe, 0, 15},
      {"H16 [", T(), "/scan/x[1].exe", 0, 20},
      {"H17 (", T(), "/scan/x(1).exe", 0, 20},
      {"H16+H17", T(), "/scan/[x](1).exe", 0, 27},
      {"brackets in a folder only", T(), "/scan/[a](b)/x.exe", 0, 13},
      {"H18 no dot", T(), "/scan/setup", 0, 23},
      {"H19 dot in folder: b/setup", T(), "/scan/a.b/setup", 0, 20},
      {"H19 Exe", T(), "/scan/x.Exe", 0, 20},
      {"H19 scr", T(), "/scan/x.scr", 0, 20},
      {"H19 DLL", T(), "/scan/x.DLL", 0, 13},
      {"H19 SFX", T(), "/scan/x.SFX", 0, 13},
      {"H19 fragment LL", T(), "/scan/x.LL", 0, 13},
      {"H19 empty extension", T(), "/scan/x.", 0, 13},
  });
}

TEST(HeaderRules, IdentityChecksAndStops) {
  struct Case {
    const char* name;
    PeImageBuilder image;
    std::uint32_t attributes;
    RatingOutcome outcome;
  };
  const Case cases[] = {
      {"no MZ", T().Put16(0, 0x4D5A), 0, RatingOutcome::kNotPe32},
      {"e_lfanew past the file", T().NtOffset(4097), 0, RatingOutcome::kNotPe32},
      {"e_lfanew at the end", T().NtOffset(4096), 0, RatingOutcome::kNotPe32},
      {"no PE signature", T().Put32(0x80, 0x00014550), 0, RatingOutcome::kNotPe32},
      {"PE32+", T().Magic(0x20B), 0, RatingOutcome::kNotPe32},
      {"PE32 magic", T().Magic(0x10B), 0, RatingOutcome::kListed},
      // Stops that no amount of points overrides.
      {"native", T().Subsystem(1), 0xFFFFFFFF, RatingOutcome::kNative},
      {"one section", T().NumberOfSections(1), 0xFFFFFFFF, RatingOutcome::kOneSection},
  };
  for (const Case& c : cases) {
    const Verdict v = Rate(c.image, "/scan/x(1)[2].scr", c.attributes);
    EXPECT_EQ(v.outcome, c.outcome) << c.name;
    EXPECT_EQ(v.listed, c.outcome == RatingOutcome::kListed) << c.name;
  }
}

// N as large as the file lets the headers run past the 2 MiB buffer; what
// lies past it reads as zero. Under the sanitizers this also proves no read
// leaves the buffer.
TEST(HeaderRules, HeadersPastTheBufferReadAsZero) {
  const std::uint32_t n = WorkBuffer::kSize - 4;
  PeImageBuilder image;
  image.FileSize(WorkBuffer::kSize).NtOffset(n);
  const Verdict v = Rate(image);
  // H11 5, H12 2, H15 5; no sections: C2 5, C3 5, C4 2, C6 2, no version 3.
  EXPECT_EQ(v.points, 29);
  EXPECT_EQ(v.divisor, 10);
  EXPECT_EQ(v.percent, 58);
}

// A data-directory count of 2^32-1 puts the section table 32 GiB out: the
// offsets must not wrap back into the file, so every header reads as zero.
TEST(HeaderRules, SectionTableOffsetDoesNotWrap) {
  const Verdict v = Rate(T().NumberOfRvaAndSizes(0xFFFFFFFF));
  // Four empty headers: S3 2 + S4 5 + S6 5 + S7 2 each.
  EXPECT_EQ(v.points, 5 + 4 * 14 + 5 + 5 + 2 + 3);
  EXPECT_EQ(v.divisor, 30);
}

}  // namespace
}  // namespace drevlin::testing
