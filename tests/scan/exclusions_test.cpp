// Exclusions: patterns against paths below the scanned folder, as a table,
// and the list file they come from.
#include "scan/exclusions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/folder.h"
#include "support/error_print.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* pattern;
  const char* path;  // relative, with '/' unless the case says the walk uses '\'
  bool isFolder;
  bool excluded;
};

void ExpectCases(std::initializer_list<Case> cases, LetterCase letterCase, char separator) {
  for (const Case& c : cases) {
    Exclusions exclusions(letterCase, separator);
    ASSERT_FALSE(exclusions.Add(c.pattern)) << c.pattern;
    EXPECT_EQ(exclusions.Excluded(c.path, c.isFolder), c.excluded)
        << "pattern '" << c.pattern << "', " << (c.isFolder ? "folder" : "file") << " '" << c.path << "'";
  }
}

TEST(ExclusionsTest, PatternsAgainstPaths) {
  ExpectCases({
      // '*' stays within a name; a pattern starts at the scanned folder.
      {"*.iso", "disk.iso", false, true},
      {"*.iso", "images/disk.iso", false, false},
      {"*.iso", "disk.iso.part", false, false},
      {"*", "anything", false, true},
      {"a*b*c", "aXXbYYc", false, true},
      {"a*b*c", "abcabd", false, false},
      {"*x*", "", false, false},  // the scanned folder itself is never excluded
      // '?' is one character, a whole UTF-8 sequence.
      {"?.exe", "a.exe", false, true},
      {"?.exe", "ab.exe", false, false},
      {"?.exe", "\xe4\xb8\xad.exe", false, true},
      {"??.exe", "\xe4\xb8\xad.exe", false, false},
      // '**' is any number of folders, none too.
      {"**/*.iso", "disk.iso", false, true},
      {"**/*.iso", "a/b/c/disk.iso", false, true},
      {"a/**/b", "a/b", false, true},
      {"a/**/b", "a/x/y/b", false, true},
      {"a/**/b", "ab/b", false, false},
      {"a/**/b", "a/x/c", false, false},
      {"a/*/c", "a/b/x/c", false, false},
      {"**", "x/y", false, true},
      {"**/node_modules/**", "web/node_modules", true, true},
      // An excluded folder takes everything below it with it.
      {"build", "build/out/x.exe", false, true},
      {"a/**/b", "a/x/b/deep/file.exe", false, true},
      {"build", "rebuild/x.exe", false, false},
      // A trailing '/' names folders only; a leading one changes nothing.
      {"cache/", "cache", true, true},
      {"cache/", "cache", false, false},
      {"cache/", "cache/x.exe", false, true},
      {"/top.exe", "top.exe", false, true},
      {"/top.exe", "sub/top.exe", false, false},
      {"./a//b", "a/b", false, true},
      // Letters are told apart where the system tells them apart.
      {"Setup*.EXE", "setup1.exe", false, false},
      {"Setup*.EXE", "Setup1.EXE", false, true},
  }, LetterCase::kExact, '/');
}

// Windows: letter case aside, and the walk's '\' taken as the patterns' '/'.
TEST(ExclusionsTest, LetterCaseAsideAndTheWalksOwnSeparator) {
  ExpectCases({
      {"Setup*.EXE", "setup1.exe", false, true},
      {"a/b/*.exe", "A\\B\\x.EXE", false, true},
      {"a\\b", "a\\b\\c.dll", false, true},
      {"**/temp/", "Users\\Me\\AppData\\Local\\TEMP", true, true},
      {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9", false, false},  // only A-Z are folded
  }, LetterCase::kIgnored, '\\');
  // On POSIX '\' is a character of a name, in patterns and in paths.
  Exclusions posix(LetterCase::kExact, '/');
  ASSERT_FALSE(posix.Add("a\\b"));
  EXPECT_TRUE(posix.Excluded("a\\b", false));
  EXPECT_FALSE(posix.Excluded("a/b", false));
}

TEST(ExclusionsTest, APatternThatNamesNothingIsRefused) {
  Exclusions exclusions(LetterCase::kExact, '/');
  EXPECT_EQ(exclusions.Add(""), ListLineFault::kEmptyPattern);
  EXPECT_EQ(exclusions.Add("//"), ListLineFault::kEmptyPattern);
  EXPECT_EQ(exclusions.Add("a/../b"), ListLineFault::kParentInPattern);
  EXPECT_TRUE(exclusions.Empty());
  EXPECT_FALSE(exclusions.Excluded("a/b", false));
}

TEST(ExclusionsTest, TheListFileHoldsAPatternALine) {
  testing::TempFolder config;
  config.Write("excluded.txt", "# the printer's own files\n"
                               "  *.iso  \r\n"
                               "\n"
                               "   # indented comment\n"
                               "downloads/old/\n"
                               "a/../b\n" +
                                   std::string(kMaxListLine + 1, 'x') + "\n"
                                   "/\n"
                                   "last/without/line/end");
  auto folder = Folder::Open(config.Path().string());
  ASSERT_TRUE(folder) << folder.error();
  const auto exclusions = ReadExclusions(*folder, config.Path().string(), nullptr, LetterCase::kExact);
  ASSERT_TRUE(exclusions) << exclusions.error();
  EXPECT_EQ(exclusions->Size(), 3u);
  EXPECT_TRUE(exclusions->Excluded("disk.iso", false));
  EXPECT_TRUE(exclusions->Excluded("downloads/old", true));
  EXPECT_TRUE(exclusions->Excluded("last/without/line/end", false));
  const std::string path = (config.Path() / "excluded.txt").string();
  ASSERT_EQ(exclusions->Skipped().size(), 3u);
  EXPECT_EQ(exclusions->Skipped()[0].line, 6);
  EXPECT_EQ(exclusions->Skipped()[0].fault, ListLineFault::kParentInPattern);
  EXPECT_EQ(exclusions->Skipped()[1].line, 7);
  EXPECT_EQ(exclusions->Skipped()[1].fault, ListLineFault::kTooLong);
  EXPECT_EQ(exclusions->Skipped()[2].line, 8);
  EXPECT_EQ(exclusions->Skipped()[2].fault, ListLineFault::kEmptyPattern);
  EXPECT_EQ(exclusions->Skipped()[2].path, path);

  // None without a list; refused when others may write to it.
  fs::remove(config.Path() / "excluded.txt");
  const auto none = ReadExclusions(*folder, config.Path().string());
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->Empty());
#ifndef _WIN32
  config.Write("excluded.txt", "*\n");
  fs::permissions(config.Path() / "excluded.txt", fs::perms(0646));
  const auto refused = ReadExclusions(*folder, config.Path().string());
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(ErrorKind::kListOpenToOthers)) << refused.error();
#endif
}

}  // namespace
}  // namespace drevlin
