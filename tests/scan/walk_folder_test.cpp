#include "scan/walk_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "rating/work_buffer.h"
#include "scan/recording_observer.h"
#include "scan/scan_session.h"
#include "support/as_ordinary_user.h"
#include "support/scan_by_path.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
#ifndef _WIN32
using testing::ExpectAsOrdinaryUser;
#endif
using testing::RecordingObserver;
using testing::TempFolder;

struct WalkResult {
  std::vector<std::string> shown;  // the files started, sorted
  int lastRated;                   // the last number reported rated; 0 when none
  int counterAfter;
};

// Walks `folder` in a session of its own. `stopAfter` files started, the
// session is asked to stop.
WalkResult Walk(const std::string& folder, std::size_t stopAfter = 0, ScanOptions options = {}) {
  ScanSession session(std::move(options));
  RecordingObserver observer;
  if (stopAfter > 0) {
    observer.onFileStarted = [&](std::size_t files) {
      if (files == stopAfter) session.RequestStop();
    };
  }
  auto buffer = WorkBuffer::Allocate();
  WalkFolder(folder, *buffer, session, observer);
  WalkResult result{observer.started, observer.rated.empty() ? 0 : observer.rated.back(), session.ScannedCounter()};
  // Every file is reported rated once, numbered in turn.
  for (std::size_t i = 0; i < observer.rated.size(); ++i) EXPECT_EQ(observer.rated[i], static_cast<int>(i + 1));
  EXPECT_EQ(observer.rated.size(), observer.started.size());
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

  const auto result = Walk(root);
  EXPECT_EQ(result.shown, Sorted({tmp.Slash("top.exe"), tmp.Slash("a/one.dll"), tmp.Slash("a/b/c/deep.txt"),
                                  tmp.Slash("..x/dots"), tmp.Slash(".hidden/secret"), tmp.Slash(".hidden/..y/z")}));
  EXPECT_EQ(result.lastRated, 6);
  EXPECT_EQ(result.counterAfter, 7);
}

TEST(WalkFolderTest, FolderWithoutFilesReportsNoFile) {
  TempFolder tmp;
  fs::create_directories(tmp.Path() / "a/b");
  const auto result = Walk(tmp.Slash());
  EXPECT_TRUE(result.shown.empty());
  EXPECT_EQ(result.lastRated, 0);
  EXPECT_EQ(result.counterAfter, 1);

  // A folder that does not exist contributes nothing either, and is
  // recorded as not read.
  ScanSession session;
  RecordingObserver observer;
  auto buffer = WorkBuffer::Allocate();
  WalkFolder(tmp.Slash("missing/"), *buffer, session, observer);
  EXPECT_EQ(session.ScannedCounter(), 1);
  ASSERT_EQ(session.Summary().unreadable.size(), 1u);
  EXPECT_EQ(session.Summary().unreadable[0].path, tmp.Slash("missing/"));
  EXPECT_TRUE(session.Summary().unreadable[0].error.Is(std::errc::no_such_file_or_directory));
}

#ifndef _WIN32  // symbolic links to folders
TEST(WalkFolderTest, FollowsLinksToFoldersButNotRoundALoop) {
  TempFolder tmp;
  TempFolder outside;
  tmp.Write("a/f", "x");
  outside.Write("g", "x");
  fs::create_directory_symlink(tmp.Path(), tmp.Path() / "a/up");        // back to the root
  fs::create_directory_symlink(tmp.Path() / "a", tmp.Path() / "a/self");  // to itself
  fs::create_directory_symlink(outside.Path(), tmp.Path() / "a/out");    // elsewhere: walked

  const std::string root = tmp.Slash();
  const auto result = Walk(root);
  EXPECT_EQ(result.shown, Sorted({root + "a/f", root + "a/out/g"}));
}
#endif

#ifndef _WIN32  // reached through a symbolic link
TEST(WalkFolderTest, NeverEntersASkippedFolderWhereverItSits) {
  TempFolder tmp;
  tmp.Write("keep/a", "x");
  tmp.Write("vault/held.exe", "x");
  fs::create_directory_symlink(tmp.Path() / "vault", tmp.Path() / "keep/link");
  const auto vault = IdentifyFolder((tmp.Path() / "vault").string());
  ASSERT_TRUE(vault);
  ScanSession session(ScanOptions{.skipFolders = {*vault}});
  RecordingObserver observer;
  auto buffer = WorkBuffer::Allocate();
  WalkFolder(tmp.Slash(), *buffer, session, observer);
  EXPECT_EQ(observer.started, std::vector<std::string>{tmp.Slash() + "keep/a"});
  // Named once as skipped, by whichever way the walk met it first, and
  // not counted as unreadable.
  const ScanSummary summary = session.Summary();
  ASSERT_EQ(summary.unreadable.size(), 1u);
  EXPECT_TRUE(summary.unreadable[0].Skipped());
  EXPECT_TRUE(summary.unreadable[0].folder);
  EXPECT_EQ(summary.SkippedFolders(), 1);
  EXPECT_EQ(summary.UnreadableFolders(), 0);
}
#endif

// Any quarantine folder is skipped, the caller's or another's: one that
// bears the quarantine's name and holds a manifest file. Either alone is
// an ordinary folder, walked; so is the scanned folder unless it is one.
TEST(WalkFolderTest, SkipsEveryFolderThatIsAQuarantine) {
  TempFolder tmp;
  tmp.Write("v/Virus-Quarantine/manifest.jsonl", "");
  tmp.Write("v/Virus-Quarantine/held.exe", "x");
  tmp.Write("w/Virus-Quarantine/manifest.jsonl/inside", "x");  // a folder of that name: no manifest
  tmp.Write("x/Virus-Quarantine/plain", "x");
  tmp.Write("y/manifest.jsonl", "x");
  ScanSession session;
  RecordingObserver observer;
  auto buffer = WorkBuffer::Allocate();
  WalkFolder(tmp.Slash(), *buffer, session, observer);
  EXPECT_EQ(Sorted(observer.started), Sorted({tmp.Slash("w/Virus-Quarantine/manifest.jsonl/inside"),
                                              tmp.Slash("x/Virus-Quarantine/plain"), tmp.Slash("y/manifest.jsonl")}));
  const ScanSummary summary = session.Summary();
  ASSERT_EQ(summary.unreadable.size(), 1u);
  EXPECT_EQ(summary.unreadable[0].path, tmp.Slash("v/Virus-Quarantine/"));
  EXPECT_TRUE(summary.unreadable[0].Skipped());

  // Named as the folder to scan, it is not walked either.
  ScanSession rooted;
  RecordingObserver none;
  WalkFolder(tmp.Slash("v/Virus-Quarantine/"), *buffer, rooted, none);
  EXPECT_TRUE(none.started.empty());
  ASSERT_EQ(rooted.Summary().unreadable.size(), 1u);
  EXPECT_TRUE(rooted.Summary().unreadable[0].Skipped());
}

#ifndef _WIN32  // FIFOs
TEST(WalkFolderTest, CountsAFifoWithoutWaitingOnIt) {
  TempFolder tmp;
  tmp.Write("file", "x");
  ASSERT_EQ(::mkfifo((tmp.Path() / "pipe").c_str(), 0644), 0);
  const auto result = Walk(tmp.Slash());
  EXPECT_EQ(result.shown, Sorted({tmp.Slash() + "file", tmp.Slash() + "pipe"}));
  EXPECT_EQ(result.counterAfter, 3);
}
#endif

TEST(WalkFolderTest, StopsAfterTheEntryInHandAtEveryDepth) {
  TempFolder tmp;
  for (int i = 0; i < 5; ++i) {
    tmp.Write("f" + std::to_string(i), "x");
    tmp.Write("sub/g" + std::to_string(i), "x");
    tmp.Write("sub/deeper/h" + std::to_string(i), "x");
  }
  // Stops once the third file is started, wherever it lies.
  const auto result = Walk(tmp.Slash(), 3);
  EXPECT_EQ(result.shown.size(), 3u);
  EXPECT_EQ(result.lastRated, 3);
  EXPECT_EQ(result.counterAfter, 4);
}

#ifndef _WIN32  // POSIX rights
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
    ScanSession session;
    RecordingObserver observer;
    auto buffer = WorkBuffer::Allocate();
    WalkFolder(root, *buffer, session, observer);
    // The folder that could not be listed is recorded with its reason.
    const auto unreadable = session.Summary().unreadable;
    return Sorted(observer.started) == Sorted({root + "before/a", root + "after/b"}) &&
           session.ScannedCounter() == 3 && unreadable.size() == 1 && unreadable[0].path == root + "locked/" &&
           unreadable[0].folder && unreadable[0].error.Is(std::errc::permission_denied);
  };
  ExpectAsOrdinaryUser(walkAndCheck);
}
#endif

#ifndef _WIN32  // POSIX rights
// A folder that can be read but not searched: its names are listed, but
// ".", ".." and its subfolders are never taken for files, and its files are
// counted as the unreadable files they are.
TEST(WalkFolderTest, AFolderThatCanBeReadButNotSearchedShowsNoFolderAsAFile) {
  TempFolder tmp;
  const std::string root = tmp.Slash();
  tmp.Write("open/b", "x");
  tmp.Write("noexec/a", "x");
  fs::create_directory(tmp.Path() / "noexec/sub");
  fs::permissions(tmp.Path(), fs::perms(0755));
  fs::permissions(tmp.Path() / "open", fs::perms(0755));
  fs::permissions(tmp.Path() / "noexec", fs::perms(0444));

  const auto walkAndCheck = [&] {
    ScanSession session;
    RecordingObserver observer;
    auto buffer = WorkBuffer::Allocate();
    WalkFolder(root, *buffer, session, observer);
    const auto unreadable = session.Summary().unreadable;
    const bool subIsAFolder = std::any_of(unreadable.begin(), unreadable.end(), [&](const auto& e) {
      return e.folder && e.path == root + "noexec/sub/";
    });
    return Sorted(observer.started) == Sorted({root + "open/b", root + "noexec/a"}) &&
           session.ScannedCounter() == 3 && subIsAFolder;
  };
  ExpectAsOrdinaryUser(walkAndCheck);
  fs::permissions(tmp.Path() / "noexec", fs::perms(0755));
}
#endif

}  // namespace
}  // namespace drevlin
