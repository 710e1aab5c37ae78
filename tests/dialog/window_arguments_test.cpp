#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/window_arguments.h"

namespace drevlin {
namespace {

using Action = WindowArguments::Action;

TEST(WindowArgumentsTest, OneFolderAtMostAndNoUnknownOption) {
  const struct {
    std::vector<std::string> args;
    Action action;
    std::string folder;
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
  };
  for (const auto& c : cases) {
    const WindowArguments read = ReadWindowArguments(c.args);
    EXPECT_EQ(read.action, c.action) << testing::PrintToString(c.args);
    EXPECT_EQ(read.folder, c.folder) << testing::PrintToString(c.args);
    EXPECT_EQ(read.refusal.empty(), c.action != Action::kRefused);
  }
  // The refusal names every folder it did not scan, and the unknown option.
  const std::string two = ReadWindowArguments({"/srv/a", "/srv/b"}).refusal;
  EXPECT_NE(two.find("/srv/a"), std::string::npos) << two;
  EXPECT_NE(two.find("/srv/b"), std::string::npos) << two;
  EXPECT_NE(ReadWindowArguments({"--bogus"}).refusal.find("--bogus"), std::string::npos);
}

}  // namespace
}  // namespace drevlin
