// Folder creation, listing, moving and replacing writes on real folders.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/create_folder.h"
#include "platform/home_folder.h"
#include "platform/system_directory.h"
#include "platform/write_file.h"
#include "support/scoped_home.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;

// Directory iteration has no set order, so the names are sorted to compare with a fixed list. A
// leftover temporary file would show up as an extra name.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

#ifndef _WIN32  // POSIX modes
TEST(CreateFolderTest, CreatesWithModeAndAcceptsAnExistingFolder) {
  TempFolder tmp;
  const std::string path = (tmp.Path() / "q").string();
  ASSERT_TRUE(CreateFolder(path, 0700));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A second call on the same folder succeeds, so a caller need not look first; a plain file under
  // the name fails with file_exists below.
  EXPECT_TRUE(CreateFolder(path, 0700));

  tmp.Write("plain", "x");
  const Status onFile = CreateFolder((tmp.Path() / "plain").string(), 0700);
  ASSERT_FALSE(onFile);
  EXPECT_TRUE(onFile.error().Is(std::errc::file_exists));
  EXPECT_EQ(onFile.error().operation, Operation::kCreate);
  EXPECT_EQ(onFile.error().path, (tmp.Path() / "plain").string());
  // The parent folder no is missing, and CreateFolder makes only the last name of a path.
  EXPECT_FALSE(CreateFolder((tmp.Path() / "no/such").string(), 0700));
}
#endif

TEST(WriteFileReplacingTest, WritesAndReplacesWholeLeavingNoTemporaryFile) {
  TempFolder tmp;
  ASSERT_TRUE(WriteFileReplacing(tmp.Slash(), "out.log", Bytes("first, longer")));
  // The folder came with a closing slash before and now has none; both must lead to the same
  // out.log. The second text is the shorter one, so bytes left from an overwrite in place would
  // show.
  ASSERT_TRUE(WriteFileReplacing(tmp.Path().string(), "out.log", Bytes("second")));
  EXPECT_EQ(ReadBytes(tmp.Path() / "out.log"), Bytes("second"));
  EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"out.log"});
}

#ifndef _WIN32  // symbolic and hard links
TEST(WriteFileReplacingTest, ReplacesLinksInsteadOfWritingThroughThem) {
  TempFolder tmp;
  const auto target = tmp.Write("elsewhere/target", "keep me");
  fs::create_directory(tmp.Path() / "scan");
  fs::create_symlink(target, tmp.Path() / "scan/out.log");
  fs::create_hard_link(target, tmp.Path() / "scan/hard.log");

  ASSERT_TRUE(WriteFileReplacing(tmp.Slash() + "scan/", "out.log", Bytes("log")));
  ASSERT_TRUE(WriteFileReplacing(tmp.Slash() + "scan/", "hard.log", Bytes("log")));
  EXPECT_FALSE(fs::is_symlink(tmp.Path() / "scan/out.log"));
  EXPECT_EQ(ReadBytes(tmp.Path() / "scan/out.log"), Bytes("log"));
  EXPECT_EQ(ReadBytes(tmp.Path() / "scan/hard.log"), Bytes("log"));
  EXPECT_EQ(ReadBytes(target), Bytes("keep me"));
}
#endif

TEST(WriteFileReplacingTest, FailsCleanly) {
  TempFolder tmp;
  EXPECT_FALSE(WriteFileReplacing((tmp.Path() / "missing").string(), "out.log", Bytes("x")));
  // A folder already holds the name, so the new file can't take its place. The listing then shows
  // that the failed attempt left nothing behind.
  fs::create_directory(tmp.Path() / "out.log");
  EXPECT_FALSE(WriteFileReplacing(tmp.Path().string(), "out.log", Bytes("x")));
  EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"out.log"});
  EXPECT_TRUE(fs::is_directory(tmp.Path() / "out.log"));
}

#ifndef _WIN32  // HOME and the password entry
TEST(HomeFolderTest, PrefersHomeAndFallsBackToThePasswordEntry) {
  const testing::ScopedHome home("/some/home");
  EXPECT_EQ(HomeFolder(), "/some/home");
  // An empty HOME counts as unset, so the answer has to come from the password entry. That path
  // differs from user to user, so only its being non-empty is checked.
  home.Set("");
  const auto fallback = HomeFolder();
  ASSERT_TRUE(fallback);
  EXPECT_FALSE(fallback->empty());
}
#endif

#ifndef _WIN32  // a POSIX folder
TEST(SystemDirectoryTest, IsUsrBin) {
  // Where there is no /usr/bin the test is skipped, not failed.
  if (!fs::is_directory("/usr/bin")) GTEST_SKIP();
  EXPECT_EQ(SystemDirectory(), "/usr/bin");
}
#endif

}  // namespace
}  // namespace drevlin
