// Watching a folder tree for files that land: through a fed source of
// changes (a lost batch, the watch limit, folders that come in) and through
// the system's own notifications.
#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/error_print.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::Native;
using testing::TempFolder;
using Paths = std::set<std::string>;

// Changes fed by the test; the folders watched are recorded, and from
// `limit` on each watch meets the system's limit.
class FedChanges final : public ChangeSource {
 public:
  struct Record {
    std::vector<std::string> watched;
    std::deque<std::vector<Change>> batches;
    std::size_t limit = SIZE_MAX;
  };
  explicit FedChanges(Record& record) : record_(record) {}

  bool CoversSubfolders() const override { return false; }
  Status Watch(const std::string& relative, const Folder&) override {
    if (record_.watched.size() >= record_.limit) {
      return Error::Of(ErrorKind::kWatchLimitReached, Operation::kNone, relative,
                       std::make_error_code(std::errc::no_space_on_device));
    }
    record_.watched.push_back(relative);
    return {};
  }
  Result<bool> Wait(std::optional<std::chrono::milliseconds>, std::vector<Change>& changes) override {
    if (record_.batches.empty()) return false;  // all said: as if stopped
    for (Change& change : record_.batches.front()) changes.push_back(std::move(change));
    record_.batches.pop_front();
    return true;
  }

 private:
  Record& record_;
};

FolderWatch OpenFed(const TempFolder& tmp, FedChanges::Record& record) {
  auto root = Folder::Open(tmp.Path().string());
  EXPECT_TRUE(root);
  auto watch = FolderWatch::Open(std::move(root).value(), tmp.Path().string(), std::make_unique<FedChanges>(record));
  EXPECT_TRUE(watch) << watch.error();
  return std::move(watch).value();
}

std::vector<WatchEvent> NextEvents(FolderWatch& watch) {
  std::vector<WatchEvent> events;
  const auto going = watch.Next(std::nullopt, events);
  EXPECT_TRUE(going && *going);
  return events;
}

Paths PathsOf(const std::vector<WatchEvent>& events, WatchEventKind kind) {
  Paths paths;
  for (const WatchEvent& event : events) {
    if (event.kind == kind) paths.insert(event.path);
  }
  return paths;
}

Paths Sorted(const std::vector<std::string>& paths) { return {paths.begin(), paths.end()}; }

TEST(FolderWatchTest, WatchesEveryFolderBelowAndSaysFilesWrittenBelowIt) {
  TempFolder tmp;
  tmp.Write("old.exe", "x");
  fs::create_directories(tmp.Path() / "sub/deeper");
  FedChanges::Record record;
  record.batches.push_back({{ChangeKind::kFileWritten, Native("sub/a.exe")}});
  FolderWatch watch = OpenFed(tmp, record);
  // Files already there are not said to land.
  EXPECT_EQ(Sorted(record.watched), (Paths{"", "sub", Native("sub/deeper")}));
  EXPECT_EQ(PathsOf(NextEvents(watch), WatchEventKind::kLanded), Paths{Native("sub/a.exe")});
}

// A folder made or moved in may hold files before its watch is set: it is
// walked once, and what it holds is said to land; a link in it leads
// nowhere.
TEST(FolderWatchTest, AFolderThatCameInIsWalkedForWhatLandedBeforeItsWatch) {
  TempFolder tmp;
  TempFolder elsewhere;
  elsewhere.Write("outside.exe", "x");
  FedChanges::Record record;
  FolderWatch watch = OpenFed(tmp, record);
  tmp.Write("came/a.exe", "x");
  tmp.Write("came/inner/b.exe", "x");
  fs::create_directories(tmp.Path() / "came/inner/empty");
#ifndef _WIN32
  fs::create_directory_symlink(elsewhere.Path(), tmp.Path() / "came/link");
  fs::create_symlink(elsewhere.Path() / "outside.exe", tmp.Path() / "came/file-link.exe");
#endif
  record.batches.push_back({{ChangeKind::kFolderAdded, "came"}});

  const std::vector<WatchEvent> events = NextEvents(watch);
  EXPECT_EQ(PathsOf(events, WatchEventKind::kLanded), (Paths{Native("came/a.exe"), Native("came/inner/b.exe")}));
  EXPECT_EQ(Sorted(record.watched), (Paths{"", "came", Native("came/inner"), Native("came/inner/empty")}));
  // Gone again before it was reached: nothing to say.
  record.batches.push_back({{ChangeKind::kFolderAdded, "gone"}});
  EXPECT_TRUE(NextEvents(watch).empty());
}

// Changes the system dropped are never lost silently: the caller is asked
// to walk the folder again, and folders made meanwhile are watched first.
TEST(FolderWatchTest, ALostBatchAsksForARescanAndWatchesFoldersMadeMeanwhile) {
  TempFolder tmp;
  FedChanges::Record record;
  FolderWatch watch = OpenFed(tmp, record);
  tmp.Write("unseen/deeper/a.exe", "x");
  record.batches.push_back({{ChangeKind::kFileWritten, "b.exe"}, {ChangeKind::kLost, ""}});

  const std::vector<WatchEvent> events = NextEvents(watch);
  EXPECT_EQ(PathsOf(events, WatchEventKind::kRescan), Paths{""});
  EXPECT_EQ(PathsOf(events, WatchEventKind::kLanded), Paths{"b.exe"});  // the rescan rates the rest
  EXPECT_EQ(Sorted(record.watched), (Paths{"", "unseen", Native("unseen/deeper")}));
}

// The system's limit on watches is said once, with its kind and the first
// folder left unwatched; the watch goes on, and a folder past the limit
// that comes in is still walked.
TEST(FolderWatchTest, TheWatchLimitIsSaidOnceAndTheWatchGoesOn) {
  TempFolder tmp;
  fs::create_directories(tmp.Path() / "one");
  fs::create_directories(tmp.Path() / "two");
  FedChanges::Record record;
  record.limit = 1;
  FolderWatch watch = OpenFed(tmp, record);

  std::vector<WatchEvent> events = NextEvents(watch);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, WatchEventKind::kTrouble);
  EXPECT_TRUE(events[0].error.Is(ErrorKind::kWatchLimitReached));
  EXPECT_TRUE(events[0].error.path.starts_with(tmp.Path().string())) << events[0].error.path;

  tmp.Write("three/c.exe", "x");
  record.batches.push_back({{ChangeKind::kFolderAdded, "three"}});
  events = NextEvents(watch);
  EXPECT_EQ(PathsOf(events, WatchEventKind::kLanded), Paths{Native("three/c.exe")});
  EXPECT_EQ(PathsOf(events, WatchEventKind::kTrouble), Paths{});

  // Without a watch on the folder itself there is no watch at all.
  record = {};
  record.limit = 0;
  auto root = Folder::Open(tmp.Path().string());
  ASSERT_TRUE(root);
  auto refused = FolderWatch::Open(std::move(root).value(), tmp.Path().string(), std::make_unique<FedChanges>(record));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(ErrorKind::kWatchLimitReached));
}

// The system's own notifications. What lands is waited for (at most a
// generous while, so a fault fails rather than hangs); nothing is timed.
class SystemWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = WatchStop::Make();
    ASSERT_TRUE(made);
    stop_.emplace(std::move(made).value());
    auto opened = FolderWatch::Open(tmp_.Path().string(), *stop_);
    ASSERT_TRUE(opened) << opened.error();
    watch_.emplace(std::move(opened).value());
  }

  // Waits until every path in `expected` is said to land; what was said.
  Paths AwaitLanded(const Paths& expected) {
    Paths landed;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::includes(landed.begin(), landed.end(), expected.begin(), expected.end()) &&
           std::chrono::steady_clock::now() < until) {
      std::vector<WatchEvent> events;
      const auto going = watch_->Next(std::chrono::milliseconds(200), events);
      EXPECT_TRUE(going && *going);
      if (!going || !*going) break;
      for (const WatchEvent& event : events) {
        EXPECT_NE(event.kind, WatchEventKind::kTrouble) << event.path << ": " << event.error;
        if (event.kind == WatchEventKind::kLanded) landed.insert(event.path);
      }
    }
    return landed;
  }

  TempFolder tmp_;
  std::optional<WatchStop> stop_;
  std::optional<FolderWatch> watch_;
};

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(SystemWatchTest, FilesLandingAreSaidWrittenRenamedAndInNewFolders) {
  TempFolder elsewhere;
  fs::create_directories(tmp_.Path() / "old");
  WriteFile(tmp_.Path() / "a.exe", "written and closed");
  WriteFile(tmp_.Path() / "old/b.exe", "in a folder watched from the start");
  WriteFile(tmp_.Path() / "c.exe.part", "renamed when done");
  fs::rename(tmp_.Path() / "c.exe.part", tmp_.Path() / "c.exe");
  // A folder made and filled at once: its file lands before or after the
  // folder's watch, and is said either way.
  fs::create_directories(tmp_.Path() / "new/deeper");
  WriteFile(tmp_.Path() / "new/deeper/d.exe", "x");
  // A folder moved in brings what it holds, of which nothing is said.
  elsewhere.Write("moved/inner/e.exe", "x");
  fs::rename(elsewhere.Path() / "moved", tmp_.Path() / "moved");

  const Paths expected = {"a.exe", Native("old/b.exe"), "c.exe", Native("new/deeper/d.exe"),
                          Native("moved/inner/e.exe")};
  const Paths landed = AwaitLanded(expected);
  EXPECT_TRUE(std::includes(landed.begin(), landed.end(), expected.begin(), expected.end()))
      << ::testing::PrintToString(landed);
}

TEST_F(SystemWatchTest, AnIdleWaitEndsWhenTheStopIsRequestedFromAnotherThread) {
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop_->Request();
  });
  std::vector<WatchEvent> events;
  const auto going = watch_->Next(std::nullopt, events);
  stopper.join();
  ASSERT_TRUE(going);
  EXPECT_FALSE(*going);
  EXPECT_TRUE(stop_->Requested());
  // Once made, the request holds for every later wait.
  const auto again = watch_->Next(std::nullopt, events);
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
}

#ifndef _WIN32
std::atomic<const WatchStop*> g_stopOnSignal{nullptr};
extern "C" void StopOnSignal(int) {
  if (const WatchStop* stop = g_stopOnSignal.load()) stop->Request();
}

TEST_F(SystemWatchTest, ASignalHandlerCanEndTheWait) {
  g_stopOnSignal.store(&*stop_);
  const auto previous = std::signal(SIGTERM, StopOnSignal);
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::raise(SIGTERM);
  });
  std::vector<WatchEvent> events;
  const auto going = watch_->Next(std::nullopt, events);
  signaller.join();
  std::signal(SIGTERM, previous);
  g_stopOnSignal.store(nullptr);
  ASSERT_TRUE(going);
  EXPECT_FALSE(*going);
}
#endif

}  // namespace
}  // namespace drevlin
