// Both of the user's lists as a scan loads them: what is used, what is
// said, and that a list that cannot be used costs only itself.
#include "scan/user_lists.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/sha256.h"
#include "scan/scan_options.h"
#include "support/error_print.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

const std::string kEntry = HexText(Sha256Of(std::string_view("a"))) + " 1 2026-01-02  mine\n";

struct ListsCase {
  const char* what;
  void (*prepare)(const fs::path& config);
  bool allowedUsed;
  bool exclusionsUsed;
  int notUsed;      // how many refusals are said
  ErrorKind kind;   // of the first
  const char* names;  // what its path ends with
};

TEST(UserListsTest, AListThatCannotBeUsedIsSaidOnceAndCostsOnlyItself) {
  const ListsCase cases[] = {
      {"both fine", [](const fs::path&) {}, true, true, 0, {}, ""},
      {"allowed.txt open to others",
       [](const fs::path& config) { fs::permissions(config / "allowed.txt", fs::perms(0666)); }, false, true, 1,
       ErrorKind::kListOpenToOthers, "allowed.txt"},
      {"excluded.txt a symbolic link",
       [](const fs::path& config) {
         fs::rename(config / "excluded.txt", config / "real.txt");
         fs::create_symlink(config / "real.txt", config / "excluded.txt");
       },
       true, false, 1, ErrorKind::kListIsLink, "excluded.txt"},
      {"the folder open to others", [](const fs::path& config) { fs::permissions(config, fs::perms(0777)); }, false,
       false, 1, ErrorKind::kListOpenToOthers, "drevlin"},
      {"the folder another user's",
       [](const fs::path& config) { ASSERT_EQ(::chown(config.c_str(), 65534, 65534), 0); }, false, false, 1,
       ErrorKind::kListOwnedByOther, "drevlin"},
  };
  for (const ListsCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.kind == ErrorKind::kListOwnedByOther && ::geteuid() != 0) continue;  // chown needs root
    TempFolder home;
    testing::ScopedVariable homeVariable("HOME", home.Path().string());
    testing::ScopedVariable xdg("XDG_CONFIG_HOME", (home.Path() / "settings").string());
    const fs::path config = home.Path() / "settings" / "drevlin";
    home.Write("settings/drevlin/allowed.txt", kEntry);
    home.Write("settings/drevlin/excluded.txt", std::string_view("cache/\n"));
    fs::permissions(config, fs::perms(0700));
    fs::permissions(config / "allowed.txt", fs::perms(0600));
    fs::permissions(config / "excluded.txt", fs::perms(0600));
    c.prepare(config);

    const UserLists lists = LoadUserLists();
    EXPECT_EQ(lists.allowed->Empty(), !c.allowedUsed);
    EXPECT_EQ(lists.exclusions->Empty(), !c.exclusionsUsed);
    ASSERT_EQ(lists.notUsed.size(), static_cast<std::size_t>(c.notUsed));
    if (c.notUsed > 0) {
      EXPECT_EQ(lists.notUsed[0].error.kind, c.kind) << lists.notUsed[0].error;
      EXPECT_TRUE(lists.notUsed[0].error.path.ends_with(c.names)) << lists.notUsed[0].error;
    }
    if (c.kind == ErrorKind::kListOwnedByOther) {
      EXPECT_EQ(lists.notUsed[0].refused.owner, "nobody");
    }

    // What cannot be used leaves the scan as it would be with no list.
    ScanOptions options;
    lists.ApplyTo(options);
    EXPECT_EQ(options.rating.allowed != nullptr, c.allowedUsed);
    EXPECT_EQ(options.exclusions != nullptr, c.exclusionsUsed);
  }
}

TEST(UserListsTest, NoFolderIsNoListAndNothingIsMade) {
  TempFolder home;
  testing::ScopedVariable homeVariable("HOME", home.Path().string());
  testing::ScopedVariable xdg("XDG_CONFIG_HOME", (home.Path() / "settings").string());
  const UserLists lists = LoadUserLists();
  EXPECT_TRUE(lists.notUsed.empty());
  EXPECT_TRUE(lists.allowed->Empty());
  EXPECT_TRUE(lists.exclusions->Empty());
  EXPECT_FALSE(fs::exists(home.Path() / "settings"));
}

TEST(UserListsTest, DamagedLinesOfBothAreNamedWithTheirListAndLine) {
  TempFolder home;
  testing::ScopedVariable homeVariable("HOME", home.Path().string());
  testing::ScopedVariable xdg("XDG_CONFIG_HOME", (home.Path() / "settings").string());
  const fs::path config = home.Path() / "settings" / "drevlin";
  home.Write("settings/drevlin/allowed.txt", "# mine\nnot a digest\n" + kEntry);
  home.Write("settings/drevlin/excluded.txt", std::string_view("a/../b\n*.iso\n"));
  fs::permissions(config, fs::perms(0700));

  const UserLists lists = LoadUserLists();
  EXPECT_TRUE(lists.notUsed.empty());
  EXPECT_FALSE(lists.allowed->Empty());
  EXPECT_TRUE(lists.exclusions->Excluded("x.iso", false));
  ASSERT_EQ(lists.skipped.size(), 2u);
  EXPECT_EQ(lists.skipped[0].path, (config / "allowed.txt").string());
  EXPECT_EQ(lists.skipped[0].line, 2);
  EXPECT_EQ(lists.skipped[0].fault, ListLineFault::kBadDigest);
  EXPECT_EQ(lists.skipped[1].path, (config / "excluded.txt").string());
  EXPECT_EQ(lists.skipped[1].line, 1);
  EXPECT_EQ(lists.skipped[1].fault, ListLineFault::kParentInPattern);
}

}  // namespace
}  // namespace drevlin

#endif  // _WIN32
