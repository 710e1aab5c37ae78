/*
 * Checks how a command line held in one string is cut into arguments by Windows quoting rules, and
 * how a typed path gets the system's separators and becomes absolute. The splitting table has no
 * platform condition, while the separator checks branch on kPathSeparator.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/path_separator.h"

namespace drevlin {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, SplitsAsWindowsProgramsDoAndKeepsAFolderQuotedWithItsLastBackslash) {
  const struct {
    const char* line;
    Args args;
  } cases[] = {
      {R"(scan.exe a b)", {"scan.exe", "a", "b"}},
      {R"("C:\Program Files\scan.exe"  --json	x)", {R"(C:\Program Files\scan.exe)", "--json", "x"}},
      {R"(scan "sp ace\a b.exe" "")", {"scan", R"(sp ace\a b.exe)", ""}},
      {R"(scan C:\a\\b\ "x\\" y)", {"scan", R"(C:\a\\b\)", R"(x\)", "y"}},
      {R"(scan a\"b "c\"d" "e""f")", {"scan", R"(a"b)", R"(c"d)", R"(e"f)"}},
      {R"(scan ab"c d"ef)", {"scan", "abc def"}},
      // The shell's completion of a folder: the quote after the last '\' closes it.
      {R"(scan "Z:\tmp\sp ace\" --json)", {"scan", R"(Z:\tmp\sp ace\)", "--json"}},
      {R"(scan --quiet "C:\")", {"scan", "--quiet", R"(C:\)"}},
      {R"(scan "Z:\sp ace\\\"	-q)", {"scan", R"(Z:\sp ace\\)", "-q"}},
      {R"(scan "表情 😀\")", {"scan", "表情 😀\\"}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(CommandLineTest, TypedPathsTakeTheSystemsSeparatorAndBecomeAbsolute) {
  if (kPathSeparator == '\\') {
    EXPECT_EQ(WithNativeSeparators("Z:/tmp/seed/"), R"(Z:\tmp\seed\)");
    EXPECT_EQ(WithNativeSeparators(R"(\\?\C:\a/b)"), R"(\\?\C:\a/b)");  // taken literally by the system
  } else {
    EXPECT_EQ(WithNativeSeparators(R"(a\b/c)"), R"(a\b/c)");
  }
  // The dot at the end belongs to the name, the ./ in front does not: from /work the result would
  // be /work/sub. with no /./ inside.
  const std::string absolute = AbsoluteUserPath("./sub.");
  const std::string tail = std::string(1, kPathSeparator) + "sub.";
  ASSERT_GT(absolute.size(), tail.size());
  EXPECT_EQ(absolute.substr(absolute.size() - tail.size()), tail) << "the name is kept as it is";
  EXPECT_EQ(absolute.find(std::string(1, kPathSeparator) + "." + kPathSeparator), std::string::npos) << absolute;
  EXPECT_EQ(AbsoluteUserPath(absolute), absolute);
}

}  // namespace
}  // namespace drevlin
