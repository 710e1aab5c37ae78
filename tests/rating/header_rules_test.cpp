#include <gtest/gtest.h>

#include "rating_fixture.h"

namespace drevlin::testing {
namespace {

PeImageBuilder T() { return PeImageBuilder::Typical(); }

// The typical image scores 13; each row changes one thing. Rows come in
// pairs at a boundary where it matters.
TEST(HeaderRules, EachRuleFires) {
  constexpr std::string_view exe = "/scan/x.exe";
  constexpr std::string_view dll = "/scan/x.dll";  // keeps H6 out of the relocation rows
  constexpr std::string_view base = "H11 S9@1 C6 V1";
  ExpectRules({
      {"baseline", T(), exe, 0, 13, base},
      // H1 sets 15 (headers inside the MZ header; e_lfanew shares bytes with
      // SectionAlignment, which no rule reads).
      {"H1 N=4", T().NtOffset(4), exe, 0, 28, "H1 H11 S9@1 C6 V1"},
      // At N=16 and 17, BaseOfCode shares e_lfanew's bytes: no section at
      // it, and not a usual value (C3, C4).
      {"H1 N=16", T().NtOffset(16), exe, 0, 35, "H1 H11 S9@1 C3 C4 C6 V1"},
      {"H1 N=17", T().NtOffset(17), exe, 0, 20, "H11 S9@1 C3 C4 C6 V1"},
      {"H2 import 40", T().DataDirectory(1, 0x2000, 40), exe, 0, 18, "H2 H11 S9@1 C6 V1"},
      {"H2 import 1", T().DataDirectory(1, 0x2000, 1), exe, 0, 18, "H2 H11 S9@1 C6 V1"},
      {"H2 import 41", T().DataDirectory(1, 0x2000, 41), exe, 0, 13, base},
      {"H2 import 0", T().DataDirectory(1, 0, 0), exe, 0, 13, base},
      {"H3 reloc 12", T().DataDirectory(5, 0x5000, 12), dll, 0, 23, "H3 H11 S9@1 C6 V1"},
      {"H3 reloc 13", T().DataDirectory(5, 0x5000, 13), dll, 0, 13, base},
      {"H4 reloc > size", T().DataDirectory(5, 0x5000, 4097), dll, 0, 18, "H4 H11 S9@1 C6 V1"},
      {"H4 reloc = size", T().DataDirectory(5, 0x5000, 4096), dll, 0, 13, base},
      {"H5 reloc VA 72", T().DataDirectory(5, 72, 100), dll, 0, 18, "H5 H11 S9@1 C6 V1"},
      {"H5 reloc VA 73", T().DataDirectory(5, 73, 100), dll, 0, 13, base},
      {"H6 exe", T().DataDirectory(5, 0x5000, 100), exe, 0, 18, "H6 H11 S9@1 C6 V1"},
      {"H6 EXE", T().DataDirectory(5, 0x5000, 100), "/scan/x.EXE", 0, 18, "H6 H11 S9@1 C6 V1"},
      {"H6 exe2 (+H19)", T().DataDirectory(5, 0x5000, 100), "/scan/x.exe2", 0, 25, "H6 H11 H19 S9@1 C6 V1"},
      {"H6 ex", T().DataDirectory(5, 0x5000, 100), "/scan/x.ex", 0, 13, base},
      {"H6 needs relocs", T(), exe, 0, 13, base},
      {"H7 TLS VA 72", T().DataDirectory(9, 72, 24), exe, 0, 18, "H7 H11 S9@1 C6 V1"},
      {"H7 TLS VA 73", T().DataDirectory(9, 73, 24), exe, 0, 13, base},
      {"H8 bound 32", T().DataDirectory(11, 0x300, 32), exe, 0, 18, "H8 H11 S9@1 C6 V1"},
      {"H8 bound 33", T().DataDirectory(11, 0x300, 33), exe, 0, 13, base},
      {"H9 bound > size", T().DataDirectory(11, 0x300, 4097), exe, 0, 18, "H9 H11 S9@1 C6 V1"},
      {"H10 IAT > size", T().DataDirectory(12, 0x2000, 4097), exe, 0, 18, "H10 H11 S9@1 C6 V1"},
      {"H10 IAT = size", T().DataDirectory(12, 0x2000, 4096), exe, 0, 13, base},
      {"H11 checksum set", T().CheckSum(0x1234), exe, 0, 8, "S9@1 C6 V1"},
      // Two sections visited: .rsrc is not among them, and .rdata is last
      // and holds BaseOfData.
      {"H12 two sections", T().NumberOfSections(2), exe, 0, 18, "H11 H12 S9@1 C1 C6 V1"},
      {"H13 hidden", T(), exe, 0x2, 23, "H11 H13 S9@1 C6 V1"},
      {"H14 read-only", T(), exe, 0x1, 16, "H11 H14 S9@1 C6 V1"},
      {"H13+H14 failed query", T(), exe, 0xFFFFFFFF, 26, "H11 H13 H14 S9@1 C6 V1"},
      // BaseOfData off every section: no S9, but C2.
      {"H15 data base 0x3FF", T().BaseOfData(0x3FF), exe, 0, 20, "H11 H15 C2 C6 V1"},
      {"H15 data base 0x400", T().BaseOfData(0x400), exe, 0, 15, "H11 C2 C6 V1"},
      {"H16 [", T(), "/scan/x[1].exe", 0, 20, "H11 H16 S9@1 C6 V1"},
      {"H17 (", T(), "/scan/x(1).exe", 0, 20, "H11 H17 S9@1 C6 V1"},
      {"H16+H17", T(), "/scan/[x](1).exe", 0, 27, "H11 H16 H17 S9@1 C6 V1"},
      {"brackets in a folder only", T(), "/scan/[a](b)/x.exe", 0, 13, base},
      {"H18 no dot", T(), "/scan/setup", 0, 23, "H11 H18 S9@1 C6 V1"},
      {"H19 dot in folder: b/setup", T(), "/scan/a.b/setup", 0, 20, "H11 H19 S9@1 C6 V1"},
      {"H19 Exe", T(), "/scan/x.Exe", 0, 20, "H11 H19 S9@1 C6 V1"},
      {"H19 scr", T(), "/scan/x.scr", 0, 20, "H11 H19 S9@1 C6 V1"},
      {"H19 DLL", T(), "/scan/x.DLL", 0, 13, base},
      {"H19 SFX", T(), "/scan/x.SFX", 0, 13, base},
      {"H19 fragment LL", T(), "/scan/x.LL", 0, 13, base},
      {"H19 empty extension", T(), "/scan/x.", 0, 13, base},
  });
}

// Each early stop names its reason. The identity checks stop before any
// rule (CheckIdentity, which RateFile runs first, agrees); the later stops
// keep the hits that had fired, whatever they add up to.
TEST(HeaderRules, IdentityChecksAndStops) {
  struct Case {
    const char* name;
    PeImageBuilder image;
    RatingOutcome outcome;
    std::string_view hits;
  };
  const Case cases[] = {
      {"no MZ", T().Put16(0, 0x4D5A), RatingOutcome::kNoMzSignature, ""},
      {"e_lfanew past the file", T().NtOffset(4097), RatingOutcome::kNtOffsetPastEnd, ""},
      {"e_lfanew at the end", T().NtOffset(4096), RatingOutcome::kNoPeSignature, ""},
      {"no PE signature", T().Put32(0x80, 0x00014550), RatingOutcome::kNoPeSignature, ""},
      {"PE32+", T().Magic(0x20B), RatingOutcome::kPe32Plus, ""},
      {"PE32 magic", T().Magic(0x10B), RatingOutcome::kListed, "H11 H13 H14 H16 H17 H19 S9@1 C6 V1"},
      // Stops that no amount of points overrides.
      {"native", T().Subsystem(1).DataDirectory(1, 0x2000, 40), RatingOutcome::kNative, "H2"},
      {"one section", T().NumberOfSections(1), RatingOutcome::kOneSection, "H11 H12 H13 H14"},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> file = c.image.Build();
    const Verdict v = Rate(file, "/scan/x(1)[2].scr", 0xFFFFFFFF);
    EXPECT_EQ(v.outcome, c.outcome) << c.name;
    EXPECT_EQ(HitsText(v), c.hits) << c.name;
    EXPECT_EQ(v.Listed(), c.outcome == RatingOutcome::kListed) << c.name;

    const auto identity = CheckIdentity(InBuffer(file), file.size());
    const bool identityStop = c.hits.empty();  // the only rows with no hits
    EXPECT_EQ(identity.has_value(), identityStop) << c.name;
    if (identityStop) {
      EXPECT_EQ(*identity, c.outcome) << c.name;
    }

    if (c.outcome != RatingOutcome::kListed) {
      EXPECT_EQ(v.divisor, 0) << c.name;
      EXPECT_EQ(v.percent, 0) << c.name;
      EXPECT_EQ(v.level, Level::kNone) << c.name;
      EXPECT_EQ(v.stopSection, -1) << c.name;
    }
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
  // No sections, and every field but the signature reads as zero.
  EXPECT_EQ(HitsText(v), "H11 H12 H15 C2 C3 C4 C6 V1");
  EXPECT_EQ(v.points, 29);
  EXPECT_EQ(v.divisor, 10);
  EXPECT_EQ(v.percent, 58);
}

// A data-directory count of 2^32-1 puts the section table 32 GiB out: the
// offsets must not wrap back into the file, so every header reads as zero.
TEST(HeaderRules, SectionTableOffsetDoesNotWrap) {
  const Verdict v = Rate(T().NumberOfRvaAndSizes(0xFFFFFFFF));
  // Four empty headers, none at either base.
  EXPECT_EQ(HitsText(v),
            "H11 S3@0 S4@0 S6@0 S7@0 S3@1 S4@1 S6@1 S7@1 S3@2 S4@2 S6@2 S7@2 S3@3 S4@3 S6@3 S7@3 C2 C3 C6 V1");
  EXPECT_EQ(v.points, 5 + 4 * 14 + 5 + 5 + 2 + 3);
  EXPECT_EQ(v.divisor, 30);
}

}  // namespace
}  // namespace drevlin::testing
