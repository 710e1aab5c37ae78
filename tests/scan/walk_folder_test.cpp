#include "scan/walk_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "rating/work_buffer.h"
#include "scan/recording_dialog.h"
#include "scan/scan_state.h"
#include "support/as_ordinary_user.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::ExpectAsOrdinaryUser;
using testing::RecordingDialog;
using testing::TempFolder;

struct WalkResult {
  std::vector<std::string> shown;  // sorted
  std::string scannedField;
  int counterAfter;
};

WalkResult Walk(const std::string& folder, RecordingDialog& dialog) {
  g_scanning = 1;
  g_scannedCounter = 1;
  g_suspiciousCount = 0;
  auto buffer = WorkBuffer::Allocate();
  EXPECT_EQ(WalkFolder(folder, *buffer, dialog), 0);
  WalkResult result{dialog.Shown(), dialog.GetText(IDC_SCANNED_COUNT), g_scannedCounter.load()};
  std::sort(result.shown.begin(), result.shown.end());
  return result;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(WalkFolderTest, VisitsEveryFileOfNestedFoldersAndCountsThem) {
  TempFolder tmp;
  const std::string root = tmp.Slash();
  for (const char* f : {"top.exe", "a/one.dll", "a/b/c/deep.txt", "..x/dots", ".hidden/secret", ".hidden/..y/z"}) {
    tmp.Write(f, "data");
  }
  fs::create_directory(tmp.Path() / "empty");

  RecordingDialog dialog;
  const auto result = Walk(root, dialog);
  EXPECT_EQ(result.shown, Sorted({root + "top.exe", root + "a/one.dll", root + "a/b/c/deep.txt", root + "..x/dots",
                                  root + ".hidden/secret", root + ".hidden/..y/z"}));
  EXPECT_EQ(result.scannedField, "6");
  EXPECT_EQ(result.counterAfter, 7);
}

TEST(WalkFolderTest, FolderWithoutFilesLeavesTheFieldsAlone) {
  TempFolder tmp;
  fs::create_directories(tmp.Path() / "a/b");
  RecordingDialog dialog;
  dialog.SetText(IDC_SCANNED_COUNT, "0");
  dialog.SetText(IDC_CURRENT_FILE, "before");
  const auto result = Walk(tmp.Slash(), dialog);
  EXPECT_EQ(result.shown, std::vector<std::string>{"before"});
  EXPECT_EQ(result.scannedField, "0");
  EXPECT_EQ(result.counterAfter, 1);

  // A folder that does not exist contributes nothing either.
  EXPECT_EQ(Walk(tmp.Slash() + "missing/", dialog).counterAfter, 1);
}

TEST(WalkFolderTest, FollowsLinksToFoldersButNotRoundALoop) {
  TempFolder tmp;
  TempFolder outside;
  tmp.Write("a/f", "x");
  outside.Write("g", "x");
  fs::create_directory_symlink(tmp.Path(), tmp.Path() / "a/up");        // back to the root
  fs::create_directory_symlink(tmp.Path() / "a", tmp.Path() / "a/self");  // to itself
  fs::create_directory_symlink(outside.Path(), tmp.Path() / "a/out");    // elsewhere: walked

  RecordingDialog dialog;
  const std::string root = tmp.Slash();
  const auto result = Walk(root, dialog);
  EXPECT_EQ(result.shown, Sorted({root + "a/f", root + "a/out/g"}));
}

TEST(WalkFolderTest, CountsAFifoWithoutWaitingOnIt) {
  TempFolder tmp;
  tmp.Write("file", "x");
  ASSERT_EQ(::mkfifo((tmp.Path() / "pipe").c_str(), 0644), 0);
  RecordingDialog dialog;
  const auto result = Walk(tmp.Slash(), dialog);
  EXPECT_EQ(result.shown, Sorted({tmp.Slash() + "file", tmp.Slash() + "pipe"}));
  EXPECT_EQ(result.counterAfter, 3);
}

TEST(WalkFolderTest, SkipsPathsLongerThanTheLimitWhole) {
  TempFolder tmp;
  // Nest folders until fewer than 255 bytes remain below the limit, then
  // place names that make paths of exactly the limit and one byte more.
  std::string folder = tmp.Slash();
  while (kMaxWalkPath - folder.size() > 255) folder += std::string(200, 'd') + "/";
  fs::create_directories(folder);
  const std::size_t room = kMaxWalkPath - folder.size();
  const std::string fits = folder + std::string(room, 'f');
  const std::string tooLong = folder + std::string(room + 1, 'g');
  // A folder whose path with its separator is one byte too long, and a file in it.
  const std::string longFolder = folder + std::string(room, 'h') + "/";
  for (const auto& p : {fits, tooLong}) ASSERT_TRUE(std::ofstream(p).good()) << p;
  fs::create_directory(longFolder);
  tmp.Write("short", "x");
  ASSERT_EQ(fits.size(), kMaxWalkPath);

  RecordingDialog dialog;
  const auto result = Walk(tmp.Slash(), dialog);
  EXPECT_EQ(result.shown, Sorted({fits, tmp.Slash() + "short"}));
  EXPECT_EQ(result.counterAfter, 3);
}

TEST(WalkFolderTest, StopsAfterTheEntryInHandAtEveryDepth) {
  TempFolder tmp;
  for (int i = 0; i < 5; ++i) {
    tmp.Write("f" + std::to_string(i), "x");
    tmp.Write("sub/g" + std::to_string(i), "x");
    tmp.Write("sub/deeper/h" + std::to_string(i), "x");
  }
  // Stops once the third file is shown, wherever it lies.
  class StoppingDialog : public RecordingDialog {
    void OnTextSet(int id, std::string_view text) override {
      RecordingDialog::OnTextSet(id, text);
      if (id == IDC_CURRENT_FILE && ++files_ == 3) g_scanning = 0;
    }
    int files_ = 0;
  } dialog;
  const auto result = Walk(tmp.Slash(), dialog);
  EXPECT_EQ(result.shown.size(), 3u);
  EXPECT_EQ(result.scannedField, "3");
  EXPECT_EQ(result.counterAfter, 4);
  g_scanning = 1;
}

TEST(WalkFolderTest, SkipsAFolderThatCannotBeListed) {
  TempFolder tmp;
  const std::string root = tmp.Slash();
  tmp.Write("before/a", "x");
  tmp.Write("locked/hidden", "x");
  tmp.Write("after/b", "x");
  for (const auto& e : fs::recursive_directory_iterator(tmp.Path())) {
    fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644));
  }
  fs::permissions(tmp.Path(), fs::perms(0755));
  fs::permissions(tmp.Path() / "locked", fs::perms::none);

  const auto walkAndCheck = [&] {
    RecordingDialog dialog;
    const auto result = Walk(root, dialog);
    return result.shown == Sorted({root + "before/a", root + "after/b"}) && result.counterAfter == 3;
  };
  ExpectAsOrdinaryUser(walkAndCheck);
}

}  // namespace
}  // namespace drevlin
