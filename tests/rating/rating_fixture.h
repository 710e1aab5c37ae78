#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/path_separator.h"
#include "rating/rate_image.h"
#include "rating/rule_table.h"
#include "rating/work_buffer.h"
#include "support/pe_image_builder.h"

namespace drevlin::testing {

// The recorded hits as one compact text in firing order, such as
// "H11 S2@1(2) S9@1 C6 V2(-9)": '@' gives an S rule's section index ('x' the
// number of sections a folded hit stands for), and the
// points follow in parentheses only where they differ from the rule's usual
// points in the rule table (S2's 2, S5's 20, V2's change).
inline std::string HitsText(const Verdict& v) {
  std::string text;
  for (const RuleHit& hit : v.hits) {
    if (!text.empty()) text += ' ';
    text += RuleName(hit.rule);
    if (hit.section >= 0) text += '@' + std::to_string(hit.section);
    if (hit.sections > 1) text += 'x' + std::to_string(hit.sections);
    if (hit.points != RuleInfoOf(hit.rule).points) text += '(' + std::to_string(hit.points) + ')';
  }
  return text;
}

// The points of every hit.
inline std::int64_t HitSum(const Verdict& v) {
  std::int64_t sum = 0;
  for (const RuleHit& hit : v.hits) sum += hit.points;
  return sum;
}

// A file as the work buffer holds it: at the start of a zero-filled 2 MiB block.
inline std::vector<std::uint8_t> InBuffer(const std::vector<std::uint8_t>& file) {
  std::vector<std::uint8_t> buffer(WorkBuffer::kSize, 0);
  std::copy_n(file.begin(), std::min(file.size(), buffer.size()), buffer.begin());
  return buffer;
}

// Rates a file as RateFile would after reading it. Every rating made here
// also checks that its hits add up to its points, so each test case of the
// rules checks that too.
inline Verdict Rate(const std::vector<std::uint8_t>& file, std::string_view path = "/scan/x.exe",
                    std::uint32_t attributes = 0) {
  // The cases write paths with '/'; the rules split them at the platform's separator.
  std::string native(path);
  std::replace(native.begin(), native.end(), '/', kPathSeparator);
  path = native;
  Verdict v = RateImage(InBuffer(file), file.size(), path, attributes);
  EXPECT_EQ(HitSum(v), v.points) << "hits " << HitsText(v) << " on " << path;
  EXPECT_LE(v.hits.size(), Verdict::kMaxHits);
  return v;
}

inline Verdict Rate(const PeImageBuilder& builder, std::string_view path = "/scan/x.exe",
                    std::uint32_t attributes = 0) {
  return Rate(builder.Build(), path, attributes);
}

// One row of a rule table: a change to the typical image (13 points: "H11
// S9@1 C6 V1"), the path and attributes it is rated under, and the points
// and hits it must end with.
struct RuleCase {
  const char* rule;
  PeImageBuilder image;
  std::string_view path;
  std::uint32_t attributes;
  std::int32_t points;
  std::string_view hits;
};

inline void ExpectRules(const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases) {
    const Verdict v = Rate(c.image, c.path, c.attributes);
    EXPECT_EQ(HitsText(v), c.hits) << c.rule << " on " << c.path;
    EXPECT_EQ(v.points, c.points) << c.rule << " on " << c.path;
  }
}

// Whether two ratings agree in everything a verdict says.
inline void ExpectSameVerdict(const Verdict& a, const Verdict& b, const std::string& what) {
  EXPECT_EQ(a.outcome, b.outcome) << what;
  EXPECT_EQ(a.hits, b.hits) << what;
  EXPECT_EQ(a.points, b.points) << what;
  EXPECT_EQ(a.divisor, b.divisor) << what;
  EXPECT_EQ(a.percent, b.percent) << what;
  EXPECT_EQ(a.level, b.level) << what;
  EXPECT_EQ(a.company, b.company) << what;
  EXPECT_EQ(a.versionInfoRead, b.versionInfoRead) << what;
  EXPECT_EQ(a.stopSection, b.stopSection) << what;
}

// The presets, and images whose sections, resources and version block lie
// far apart in a large file, so many blocks are involved.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> SampleImages() {
  const auto spread = [](PeImageBuilder b, std::uint32_t rsrcRaw, std::size_t size) {
    return b.ClearSections()
        .AddSection({".text", 0x1000, 0x800, 0x800, 0x1000, 0x60000020})
        .AddSection({".rdata", 0x2000, 0x800, 0x800, 0x3FF00})
        .AddSection({".data", 0x3000, 0x800, 0x800, 0x80000, 0xC0000040})
        .AddSection({".rsrc", 0x4000, 0x800, 0x800, rsrcRaw})
        .FileSize(size);
  };
  return {
      {"default", PeImageBuilder().Build()},
      {"typical", PeImageBuilder::Typical().Build()},
      {"dropper", PeImageBuilder::Dropper().Build()},
      {"typical+version", PeImageBuilder::Typical().VersionInfo(0x409, 0x4b0, u"Acme Ltd").Build()},
      {"dropper+version", PeImageBuilder::Dropper().VersionInfo(0x804, 0x3a8, u"Beta Co").Build()},
      {"spread", spread(PeImageBuilder::Typical(), 0x1FF000, WorkBuffer::kSize).Build()},
      {"spread+version",
       spread(PeImageBuilder::Typical(), 0x121F00, 0x180000).VersionInfo(0x409, 0x4b0, u"Far Away Inc").Build()},
      {"spread dropper", spread(PeImageBuilder::Dropper(), 0xFFFF0, 0x100123).Build()},
  };
}

}  // namespace drevlin::testing
