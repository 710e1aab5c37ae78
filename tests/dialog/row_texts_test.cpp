// How a result row's path is cut to fit its column, and what the row menu
// says of the rows of an archive's members.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog/elide_path.h"
#include "dialog/row_menu.h"
#include "platform/path_separator.h"
#include "support/findings.h"

namespace drevlin {
namespace {

// One unit per character, so widths read as character counts.
int Characters(std::string_view text) {
  int count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// A member `chain` of the archive `name` in the folder `folder`, as the walk names it.
EntryPath Member(const std::string& folder, const std::string& name, std::vector<std::string> chain) {
  auto top = std::make_shared<const PathFolder>(PathFolder{nullptr, folder});
  return EntryPath(top, name).WithMembers(chain);
}

Finding FindingAt(EntryPath path, std::int32_t discovery) {
  return Finding{std::move(path), discovery, testing::ListedVerdict(28), {1, 100 + static_cast<std::uint64_t>(discovery), 4096}};
}

TEST(ElidePathTest, KeepsTheStartAndTheEndOrAMembersArchiveWhole) {
  const struct {
    std::string text;
    int width;
    std::size_t keepFrom;
    std::string shown;
  } cases[] = {
      {"C:\\a\\b.exe", 10, std::string::npos, "C:\\a\\b.exe"},
      {"C:\\folder\\setup.exe", 11, std::string::npos, "C:\\fo\u2026p.exe"},
      {"C:\\folder\\setup.exe", 12, std::string::npos, "C:\\fo\u2026up.exe"},
      {"abc", 1, std::string::npos, "\u2026"},
      // A character of several bytes (or, in UTF-16, two units) is never cut in two.
      {"ab\U0001F600cd\U0001F600ef", 5, std::string::npos, "ab\u2026ef"},
      {"更新工具程序.exe", 6, std::string::npos, "更新\u2026exe"},
      // A member: the start as far as it fits, then the archive and its member whole.
      {"/home/v/Downloads/setup.zip!bin/tool.exe", 33, 18, "/home/v/Do\u2026setup.zip!bin/tool.exe"},
      {"/home/v/Downloads/setup.zip!bin/tool.exe", 24, 18, "/\u2026setup.zip!bin/tool.exe"},
      // The archive and its member do not fit: the middle goes, as for a file.
      {"/home/v/Downloads/setup.zip!bin/tool.exe", 20, 18, "/home/v/D\u2026n/tool.exe"},
      // A start that is not a character's is none.
      {"/x/更新.zip!a.exe", 8, 4, "/x/\u2026.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ElidePath(c.text, c.width, Characters, c.keepFrom), c.shown) << c.text << " in " << c.width;
    EXPECT_LE(Characters(ElidePath(c.text, c.width, Characters, c.keepFrom)), std::max(c.width, 1));
  }
}

TEST(ElidePathTest, TheTailKeptIsTheArchivesNameAndItsMembers) {
  const std::string folder = std::string("/home/v/Downloads") + kPathSeparator;
  const Finding member = FindingAt(Member(folder, "setup.zip", {"inner.7z", "bin/tool.exe"}), 0);
  const std::string shown = member.path.Whole();
  EXPECT_EQ(shown.substr(KeptTailStart(member, shown)), "setup.zip!inner.7z!bin/tool.exe");
  // A name that is escaped when shown: the tail is the shown one.
  const Finding escaped = FindingAt(Member(folder, "a\x1b.zip", {"x.exe"}), 1);
  const std::string shownEscaped = folder + "a\\x1B.zip!x.exe";
  EXPECT_EQ(shownEscaped.substr(KeptTailStart(escaped, shownEscaped)), "a\\x1B.zip!x.exe");
  EXPECT_EQ(KeptTailStart(FindingAt(EntryPath(folder + "tool.exe"), 2), folder + "tool.exe"), std::string::npos);
}

TEST(RowMenuTest, MemberRowsSayWhichArchiveMovesWithHowManyRows) {
  FindingList shown;
  shown.Add(FindingAt(Member("/d/", "setup.zip", {"a.exe"}), 0));
  shown.Add(FindingAt(Member("/d/", "setup.zip", {"b.exe"}), 1));
  shown.Add(FindingAt(Member("/d/", "setup.zip", {"inner.zip", "c.exe"}), 2));
  shown.Add(FindingAt(EntryPath("/d/plain.exe"), 3));
  shown.Add(FindingAt(Member("/d/", "R&D.7z", {"x.exe"}), 4));
  for (int i = 0; i < 3; ++i) shown.Add(FindingAt(Member("/d/", "more" + std::to_string(i) + ".zip", {"y.exe"}), 5 + i));

  using Lines = std::vector<std::string>;
  EXPECT_EQ(ArchiveRowLines(shown, std::vector{0}, Language::kChinese), Lines{"隔离时将移动整个压缩包 setup.zip（3 行）"});
  EXPECT_EQ(ArchiveRowLines(shown, std::vector{1, 2, 0}, Language::kEnglish),
            Lines{"Quarantine moves the whole archive setup.zip (3 row(s))"});
  EXPECT_TRUE(ArchiveRowLines(shown, std::vector{3}, Language::kChinese).empty());
  // A '&' in a name is no access key.
  EXPECT_EQ(ArchiveRowLines(shown, std::vector{3, 4}, Language::kChinese), Lines{"隔离时将移动整个压缩包 R&&D.7z（1 行）"});
  // Beyond three archives, how many more.
  const Lines many = ArchiveRowLines(shown, std::vector{0, 4, 5, 6, 7}, Language::kChinese);
  ASSERT_EQ(many.size(), 4u);
  EXPECT_EQ(many.back(), "……另有 2 个压缩包");
  EXPECT_EQ(MenuItemText("a&&b&"), "a&&&&b&&");
}

}  // namespace
}  // namespace drevlin
