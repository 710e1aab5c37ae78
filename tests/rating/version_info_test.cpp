#include "rating/version_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "rating_fixture.h"

namespace drevlin::testing {
namespace {

constexpr std::uint32_t kRsrc = 0xA00;  // the typical image's .rsrc raw data
constexpr std::uint32_t kBlock = kRsrc + PeImageBuilder::kResourceBlock;

PeImageBuilder WithBlock(std::vector<std::uint8_t> block) {
  return PeImageBuilder::Typical().VersionResource(std::move(block));
}

PeImageBuilder WithVersion() { return PeImageBuilder::Typical().VersionInfo(0x0409, 0x04b0, u"Acme Ltd"); }

struct Read {
  bool read;
  std::string company;
};

Read Query(const PeImageBuilder& image) {
  const Verdict v = Rate(image);
  // Whether the block was read shows in the last hit as well: the division
  // (10 / 6) or the 3 points for its absence.
  EXPECT_EQ(HitsText(v), v.versionInfoRead ? "H11 S9@1 C6 V2(-9)" : "H11 S9@1 C6 V1");
  EXPECT_EQ(v.points, v.versionInfoRead ? 1 : 13);
  return {v.versionInfoRead, v.company};
}

TEST(VersionInfo, CompanyNameFromTheTranslationsTable) {
  struct Case {
    const char* name;
    PeImageBuilder image;
    std::string company;
  };
  const Case cases[] = {
      {"ascii", WithVersion(), "Acme Ltd"},
      {"chinese", PeImageBuilder::Typical().VersionInfo(0x0804, 0x03a8, u"北京公司"), "北京公司"},
      {"upper-case table key",
       WithBlock(MakeVersionBlock(0x0409, 0x04b0, u"Acme", u"040904B0")), "Acme"},
      {"translation naming no table",
       WithBlock(MakeVersionBlock(0x0409, 0x04b0, u"Acme", u"080404b0")), ""},
      {"empty company", PeImageBuilder::Typical().VersionInfo(0x0409, 0x04b0, u""), ""},
      {"no company", PeImageBuilder::Typical().VersionInfo(0x0409, 0x04b0, std::nullopt), ""},
  };
  for (const Case& c : cases) {
    const Read r = Query(c.image);
    EXPECT_TRUE(r.read) << c.name;
    EXPECT_EQ(r.company, c.company) << c.name;
  }
}

// Anything wrong in the resource directories means no version information:
// the 3 points for its absence, no division.
TEST(VersionInfo, ResourceDirectoryFaultsMeanNone) {
  using B = PeImageBuilder;
  const std::uint32_t dir2 = 0x80 + 0x88;
  struct Case {
    const char* name;
    PeImageBuilder image;
  };
  const Case cases[] = {
      {"no resource directory", WithVersion().Put32(dir2, 0)},
      {"directory in no section", WithVersion().Put32(dir2, 0x9000)},
      {"no type 16", WithVersion().Put32(kRsrc + B::kResourceTypeEntry, 3)},
      {"name ID 2", WithVersion().Put32(kRsrc + B::kResourceNameEntry, 2)},
      {"named, not ID 1", WithVersion().Put32(kRsrc + B::kResourceNameEntry, 0x80000001)},
      {"type entry not a directory", WithVersion().Put32(kRsrc + B::kResourceTypeEntry + 4, B::kResourceNameDir)},
      {"language is a directory",
       WithVersion().Put32(kRsrc + B::kResourceLangEntry + 4, 0x80000000u | B::kResourceLangDir)},
      {"no languages", WithVersion().Put16(kRsrc + B::kResourceLangDir + 14, 0)},
      {"entries past the file", WithVersion().Put16(kRsrc + B::kResourceRoot + 12, 0xFFFF)},
      {"data in no section", WithVersion().Put32(kRsrc + B::kResourceDataEntry, 0x9000)},
      {"empty data", WithVersion().Put32(kRsrc + B::kResourceDataEntry + 4, 0)},
      {"data past the file", WithVersion().Put32(kRsrc + B::kResourceDataEntry + 4, 4096 - kBlock + 1)},
      {"huge data size", WithVersion().Put32(kRsrc + B::kResourceDataEntry + 4, 0xFFFFFFFF)},
  };
  for (const Case& c : cases) EXPECT_FALSE(Query(c.image).read) << c.name;

  // The data may end exactly at the file's end.
  EXPECT_TRUE(Query(WithVersion().Put32(kRsrc + B::kResourceDataEntry + 4, 4096 - kBlock)).read);
}

// RVAs map through whichever of VirtualSize and SizeOfRawData is larger.
TEST(VersionInfo, SectionExtentIsTheLargerSize) {
  PeImageBuilder rawOnly = WithVersion();
  rawOnly.Section(3).virtualSize = 0;
  EXPECT_EQ(Query(rawOnly).company, "Acme Ltd");
  PeImageBuilder virtualOnly = WithVersion();
  virtualOnly.Section(3).sizeOfRawData = 0x100;  // the block at 0x200 lies beyond the raw size
  EXPECT_EQ(Query(virtualOnly).company, "Acme Ltd");
  PeImageBuilder neither = WithVersion();
  neither.Section(3).virtualSize = 0x100;
  neither.Section(3).sizeOfRawData = 0x100;
  EXPECT_FALSE(Query(neither).read);
}

// A block that is there but broken is still read (the points are divided);
// it just yields no company name.
TEST(VersionInfo, MalformedTreeYieldsNoCompany) {
  // The root's header and key: 6 + 32 bytes, aligned to 40, then 52 bytes of
  // fixed info: StringFileInfo starts at 92.
  constexpr std::uint32_t kStrings = kBlock + 92;
  const std::size_t size = MakeVersionBlock(0x409, 0x4b0, u"Acme Ltd").size();
  struct Case {
    const char* name;
    PeImageBuilder image;
  };
  const Case cases[] = {
      {"root longer than the block", WithVersion().Put16(kBlock, static_cast<std::uint16_t>(size + 4))},
      {"block cut short", WithVersion().Put32(kRsrc + PeImageBuilder::kResourceDataEntry + 4, 120)},
      {"zero-length node first", WithVersion().Put16(kStrings, 0)},
      {"node past its parent", WithVersion().Put16(kStrings, 0x7FFF)},
      {"key without terminator", WithVersion().Put16(kStrings, 20)},
      // With two bytes the code page would read as 0; the table is keyed so
      // that only the 4-byte minimum keeps the name out.
      {"translation under 4 bytes", [&] {
         const auto block = MakeVersionBlock(0x409, 0x4b0, u"Acme Ltd", u"04090000");
         const std::u16string key = u"Translation";
         const auto keyAt = std::search(block.begin(), block.end(), reinterpret_cast<const std::uint8_t*>(key.data()),
                                        reinterpret_cast<const std::uint8_t*>(key.data() + key.size()));
         const std::size_t node = static_cast<std::size_t>(keyAt - block.begin()) - 6;
         return WithBlock(block).Put16(kBlock + node + 2, 2);  // wValueLength
       }()},
  };
  for (const Case& c : cases) {
    const Read r = Query(c.image);
    EXPECT_TRUE(r.read) << c.name;
    EXPECT_EQ(r.company, "") << c.name;
  }
}

// A block over 10,000 bytes is read whole: the company name stands after a
// 24,000-byte value.
TEST(VersionInfo, LargeBlockIsReadWhole) {
  VersionNode table;
  table.key = u"040904b0";
  table.type = 1;
  table.children.push_back(VersionNode::Text(u"Comments", std::u16string(12000, u'x')));
  table.children.push_back(VersionNode::Text(u"CompanyName", u"Big Co"));
  VersionNode strings{u"StringFileInfo", {}, 1, {table}};
  VersionNode vars{u"VarFileInfo", {}, 1, {VersionNode::Binary(u"Translation", {0x09, 0x04, 0xb0, 0x04})}};
  VersionNode root = VersionNode::Binary(u"VS_VERSION_INFO", std::vector<std::uint8_t>(52, 0));
  root.children = {strings, vars};
  const auto block = root.Serialize();
  ASSERT_GT(block.size(), 10000u);

  PeImageBuilder b = PeImageBuilder::Typical().FileSize(0x8000).VersionResource(block);
  b.Section(3).sizeOfRawData = b.Section(3).virtualSize = 0x7600;
  EXPECT_EQ(Query(b).company, "Big Co");
}

// A node of any type but 0 counts its value in UTF-16 units, so its children
// start after twice wValueLength bytes. Eight bytes of value (wValueLength 4)
// on the way to the company name: counted as bytes, the children would be
// looked for inside the value, and the name lost.
TEST(VersionInfo, ValueOfAnyNonZeroTypeCountsUnits) {
  const std::vector<std::uint8_t> eightZeros(8, 0);
  for (std::uint16_t type : {1, 2, 0x8000}) {
    VersionNode table{u"040904b0", {}, 1, {VersionNode::Text(u"CompanyName", u"Acme Ltd")}};
    VersionNode strings{u"StringFileInfo", eightZeros, type, {table}};
    VersionNode vars{u"VarFileInfo", eightZeros, type, {VersionNode::Binary(u"Translation", {0x09, 0x04, 0xb0, 0x04})}};
    VersionNode root = VersionNode::Binary(u"VS_VERSION_INFO", std::vector<std::uint8_t>(52, 0));
    root.children = {strings, vars};
    EXPECT_EQ(Query(WithBlock(root.Serialize())).company, "Acme Ltd") << "type " << type;
  }
}

TEST(VersionInfo, Utf16ToUtf8) {
  const auto bytes = [](std::initializer_list<std::uint16_t> units) {
    std::vector<std::uint8_t> out;
    for (std::uint16_t u : units) {
      out.push_back(static_cast<std::uint8_t>(u));
      out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
  };
  struct Case {
    std::vector<std::uint8_t> in;
    std::string out;
  };
  const Case cases[] = {
      {bytes({'A', 'b'}), "Ab"},
      {bytes({0x00E9, 0x5317}), "\xC3\xA9\xE5\x8C\x97"},
      {bytes({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
      {bytes({'a', 0xD83D}), "a\xEF\xBF\xBD"},            // lone high surrogate at the end
      {bytes({0xD83D, 'b'}), "\xEF\xBF\xBD" "b"},         // high surrogate without its low half
      {bytes({0xDE00, 'c'}), "\xEF\xBF\xBD" "c"},         // lone low surrogate
      {bytes({'a', 0, 'b'}), "a"},                        // up to the first NUL
      {{'a', 0, 'b'}, "a"},                               // an odd last byte is dropped
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16leToUtf8(c.in), c.out);
}

// Random damage to the directories, the block and the section table must
// never make the reader leave the buffer (the sanitizers watch) or hang.
TEST(VersionInfo, RandomDamageStaysInBounds) {
  const std::vector<std::uint8_t> good = WithVersion().Build();
  const std::size_t blockEnd = kBlock + MakeVersionBlock(0x409, 0x4b0, u"Acme Ltd").size();
  std::mt19937 random(2026);
  std::uniform_int_distribution<std::size_t> where(kRsrc, blockEnd - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> count(1, 8);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> file = good;
    for (int i = count(random); i > 0; --i) file[where(random)] = static_cast<std::uint8_t>(byte(random));
    if (round % 4 == 0) file[0x208 + random() % 160] = static_cast<std::uint8_t>(byte(random));  // section table
    // A buffer of exactly the file's size, so any stray read is caught.
    const Verdict v = RateImage(file, file.size(), "/scan/x.exe", 0);
    EXPECT_GE(v.points, 0);
    EXPECT_EQ(HitSum(v), v.points) << HitsText(v);
  }
}

}  // namespace
}  // namespace drevlin::testing
