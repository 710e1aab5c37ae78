/*
 * Runs command lines through ReadWindowArguments and compares the action, folder, language and
 * refusal that come back. The second argument is the system's language, which holds until a valid
 * --lang replaces it. A table covers accepted and refused forms; the second test then pins exact
 * wording, so a changed message fails here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/window_arguments.h"

namespace drevlin {
namespace {

using Action = WindowArguments::Action;
constexpr Language kZh = Language::kChinese;
constexpr Language kEn = Language::kEnglish;

TEST(WindowArgumentsTest, OneFolderAtMostAndNoUnknownOption) {
  const struct {
    std::vector<std::string> args;
    Action action;
    std::string folder;
    // Rows that leave this out expect kZh, the value the loop passes as the system's language, so
    // only the rows with kEn prove that --lang took effect.
    Language language = kZh;
  } cases[] = {
      {{}, Action::kOpen, ""},
      {{"/srv/a b"}, Action::kOpen, "/srv/a b"},
      {{"", "/srv/a"}, Action::kOpen, "/srv/a"},  // an empty %f is no folder
      {{"--help", "/srv/a"}, Action::kHelp, ""},
      {{"-h"}, Action::kHelp, ""},
      {{"--version"}, Action::kVersion, ""},
      {{"--", "-odd"}, Action::kOpen, "-odd"},
      {{"--", "--help"}, Action::kOpen, "--help"},
      {{"/srv/a", "/srv/b"}, Action::kRefused, ""},
      {{"--bogus", "/srv/a"}, Action::kRefused, ""},
      // --lang, before or after the folder, in either spelling; after "--"
      // it is a folder's name.
      {{"--lang", "en", "/srv/a"}, Action::kOpen, "/srv/a", kEn},
      {{"/srv/a", "--lang=EN"}, Action::kOpen, "/srv/a", kEn},
      {{"--lang", "zh"}, Action::kOpen, "", kZh},
      {{"--help", "--lang", "en"}, Action::kHelp, "", kEn},
      {{"--", "--lang"}, Action::kOpen, "--lang", kZh},
      {{"--lang", "fr"}, Action::kRefused, "", kZh},
      {{"--lang"}, Action::kRefused, "", kZh},
  };
  for (const auto& c : cases) {
    const WindowArguments read = ReadWindowArguments(c.args, kZh);
    EXPECT_EQ(read.action, c.action) << testing::PrintToString(c.args);
    EXPECT_EQ(read.folder, c.folder) << testing::PrintToString(c.args);
    EXPECT_EQ(read.language, c.language) << testing::PrintToString(c.args);
    // The refusal text is filled for kRefused and empty for the other actions, so neither can come
    // without the other.
    EXPECT_EQ(read.refusal.empty(), c.action != Action::kRefused);
  }
  // The refusal names every folder it did not scan, and the unknown option.
  const std::string two = ReadWindowArguments({"/srv/a", "/srv/b"}, kZh).refusal;
  EXPECT_NE(two.find("/srv/a"), std::string::npos) << two;
  EXPECT_NE(two.find("/srv/b"), std::string::npos) << two;
  EXPECT_NE(ReadWindowArguments({"--bogus"}, kZh).refusal.find("--bogus"), std::string::npos);
}

// Refusals and the help are said in the language asked for, else the
// system's.
TEST(WindowArgumentsTest, RefusalsAndHelpInTheLanguageChosen) {
  EXPECT_EQ(ReadWindowArguments({"--bogus"}, kZh).refusal, "未知选项：--bogus（drevlin --help 列出可用的选项）");
  EXPECT_EQ(ReadWindowArguments({"--bogus"}, kEn).refusal, "unknown option: --bogus (drevlin --help lists the options)");
  // Here --lang en outranks the kZh passed in, and the two folders are counted and listed one to a
  // line in the order given.
  EXPECT_EQ(ReadWindowArguments({"--lang", "en", "/a", "/b"}, kZh).refusal,
            "only one folder can be scanned at a time; got 2, scanned none:\n/a\n/b");
  // A refused value chooses no language, so the message comes in kEn, the system's language passed
  // in.
  EXPECT_EQ(ReadWindowArguments({"--lang", "fr"}, kEn).refusal, "--lang takes zh or en, not “fr”");
  EXPECT_TRUE(WindowHelpText("man drevlin", kZh).starts_with("用法：drevlin [--lang zh|en] [目录]\n"));
  EXPECT_TRUE(WindowHelpText("man drevlin", kEn).ends_with("See man drevlin.\n"));
}

}  // namespace
}  // namespace drevlin
