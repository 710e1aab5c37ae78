// Folder creation, listing, moving and replacing writes on real folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/create_folder.h"
#include "platform/home_folder.h"
#include "platform/move_file.h"
#include "platform/system_directory.h"
#include "platform/write_file.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A folder on another file system than the temporary folder, when the
// machine has one (/dev/shm usually is a tmpfs).
std::optional<fs::path> OtherFileSystemFolder(const fs::path& near) {
  struct stat a {}, b {};
  if (::stat(near.c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev) return std::nullopt;
  if (::access("/dev/shm", W_OK) != 0) return std::nullopt;
  return fs::path("/dev/shm");
}

TEST(CreateFolderTest, CreatesWithModeAndAcceptsAnExistingFolder) {
  TempFolder tmp;
  const std::string path = (tmp.Path() / "q").string();
  ASSERT_FALSE(CreateFolder(path, 0700));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(CreateFolder(path, 0700));

  tmp.Write("plain", "x");
  EXPECT_EQ(CreateFolder((tmp.Path() / "plain").string(), 0700), std::errc::file_exists);
  EXPECT_TRUE(CreateFolder((tmp.Path() / "no/such").string(), 0700));
}

TEST(MoveNoReplaceTest, MovesWithinAFileSystem) {
  TempFolder tmp;
  const auto source = tmp.Write("a/x.exe", "payload");
  fs::create_directory(tmp.Path() / "q");
  const auto destination = tmp.Path() / "q" / "x.exe";
  ASSERT_FALSE(MoveNoReplace(source, destination));
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(ReadBytes(destination), Bytes("payload"));
}

TEST(MoveNoReplaceTest, NeverReplacesAndFailuresLeaveTheSource) {
  TempFolder tmp;
  const auto source = tmp.Write("a/x.exe", "new");
  const auto taken = tmp.Write("q/x.exe", "old");
  EXPECT_EQ(MoveNoReplace(source, taken), std::errc::file_exists);
  EXPECT_EQ(ReadBytes(source), Bytes("new"));
  EXPECT_EQ(ReadBytes(taken), Bytes("old"));

  EXPECT_EQ(MoveNoReplace((tmp.Path() / "a/missing").string(), (tmp.Path() / "q/m").string()),
            std::errc::no_such_file_or_directory);
  EXPECT_TRUE(MoveNoReplace(source, tmp.Path() / "no-folder" / "x.exe"));
  EXPECT_EQ(ReadBytes(source), Bytes("new"));
}

TEST(MoveNoReplaceTest, CopiesAcrossFileSystemsThenRemovesTheSource) {
  TempFolder tmp;
  const auto other = OtherFileSystemFolder(tmp.Path());
  if (!other) GTEST_SKIP() << "no second writable file system";
  char pattern[] = "/dev/shm/drevlin-move-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path target(pattern);

  const auto source = tmp.Write("x.exe", "payload");
  fs::permissions(source, fs::perms(0750));
  ASSERT_FALSE(MoveNoReplace(source, target / "x.exe"));
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(ReadBytes(target / "x.exe"), Bytes("payload"));
  EXPECT_EQ(fs::status(target / "x.exe").permissions(), fs::perms(0750));

  // Taken: the source stays and no partial copy is left beside the target.
  const auto second = tmp.Write("x.exe", "second");
  EXPECT_EQ(MoveNoReplace(second, target / "x.exe"), std::errc::file_exists);
  EXPECT_EQ(ReadBytes(second), Bytes("second"));
  EXPECT_EQ(ReadBytes(target / "x.exe"), Bytes("payload"));
  EXPECT_EQ(Names(target), std::vector<std::string>{"x.exe"});

  // A link is not copied as if it were its target.
  fs::create_symlink(second, tmp.Path() / "link.exe");
  EXPECT_EQ(MoveNoReplace(tmp.Path() / "link.exe", target / "link.exe"), std::errc::cross_device_link);
  EXPECT_TRUE(fs::is_symlink(tmp.Path() / "link.exe"));
  EXPECT_EQ(Names(target), std::vector<std::string>{"x.exe"});
  fs::remove_all(target);
}

TEST(WriteFileReplacingTest, WritesAndReplacesWholeLeavingNoTemporaryFile) {
  TempFolder tmp;
  ASSERT_FALSE(WriteFileReplacing(tmp.Slash(), "out.log", Bytes("first, longer")));
  ASSERT_FALSE(WriteFileReplacing(tmp.Path().string(), "out.log", Bytes("second")));
  EXPECT_EQ(ReadBytes(tmp.Path() / "out.log"), Bytes("second"));
  EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"out.log"});
}

TEST(WriteFileReplacingTest, ReplacesLinksInsteadOfWritingThroughThem) {
  TempFolder tmp;
  const auto target = tmp.Write("elsewhere/target", "keep me");
  fs::create_directory(tmp.Path() / "scan");
  fs::create_symlink(target, tmp.Path() / "scan/out.log");
  fs::create_hard_link(target, tmp.Path() / "scan/hard.log");

  ASSERT_FALSE(WriteFileReplacing(tmp.Slash() + "scan/", "out.log", Bytes("log")));
  ASSERT_FALSE(WriteFileReplacing(tmp.Slash() + "scan/", "hard.log", Bytes("log")));
  EXPECT_FALSE(fs::is_symlink(tmp.Path() / "scan/out.log"));
  EXPECT_EQ(ReadBytes(tmp.Path() / "scan/out.log"), Bytes("log"));
  EXPECT_EQ(ReadBytes(tmp.Path() / "scan/hard.log"), Bytes("log"));
  EXPECT_EQ(ReadBytes(target), Bytes("keep me"));
}

TEST(WriteFileReplacingTest, FailsCleanly) {
  TempFolder tmp;
  EXPECT_TRUE(WriteFileReplacing((tmp.Path() / "missing").string(), "out.log", Bytes("x")));
  fs::create_directory(tmp.Path() / "out.log");
  EXPECT_TRUE(WriteFileReplacing(tmp.Path().string(), "out.log", Bytes("x")));
  EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"out.log"});
  EXPECT_TRUE(fs::is_directory(tmp.Path() / "out.log"));
}

TEST(HomeFolderTest, PrefersHomeAndFallsBackToThePasswordEntry) {
  const char* saved = std::getenv("HOME");
  const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;

  ::setenv("HOME", "/some/home", 1);
  EXPECT_EQ(HomeFolder(), "/some/home");
  ::setenv("HOME", "", 1);
  const auto fallback = HomeFolder();
  ASSERT_TRUE(fallback);
  EXPECT_FALSE(fallback->empty());

  if (restore) ::setenv("HOME", restore->c_str(), 1); else ::unsetenv("HOME");
}

TEST(SystemDirectoryTest, IsUsrBin) {
  if (!fs::is_directory("/usr/bin")) GTEST_SKIP();
  EXPECT_EQ(SystemDirectory(), "/usr/bin");
}

}  // namespace
}  // namespace drevlin
