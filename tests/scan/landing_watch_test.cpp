// What lands below watched folders, rated through the scan's pipeline: on a
// clock the test drives and with the watch's notices handed in by the test,
// so nothing sleeps and a lost batch can be forced.
#include "scan/landing_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rating/work_buffer.h"
#include "scan/exclusions.h"
#include "scan/scan_sink.h"
#include "support/error_print.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::Native;
using testing::PeImageBuilder;
using testing::TempFolder;
using Paths = std::set<std::string>;
using Time = LandingWatch::Clock::time_point;

// Changes the test feeds in through the watcher's own seam, a batch per
// wait (a lost batch cannot be forced from outside without root); none
// left: as if stopped.
class Fed final : public ChangeSource {
 public:
  explicit Fed(std::deque<std::vector<Change>>& batches) : batches_(batches) {}
  bool CoversSubfolders() const override { return false; }
  Status Watch(const std::string&, const Folder&) override { return {}; }
  Result<bool> Wait(std::optional<std::chrono::milliseconds>, std::vector<Change>& changes) override {
    if (batches_.empty()) return false;
    for (Change& change : batches_.front()) changes.push_back(std::move(change));
    batches_.pop_front();
    return true;
  }

 private:
  std::deque<std::vector<Change>>& batches_;
};

// What the pipeline settled: the files rated and the paths listed, whole.
class Recorded final : public ScanSink {
 public:
  bool GoingOn() const override { return true; }
  void FileStarted(std::string_view path) override { started.emplace(path); }
  void FileListed(EntryPath path, Verdict, const FileIdentity&) override { listed.insert(path.Whole()); }
  void Unreadable(UnreadableEntry entry) override { unreadable.insert(entry.path); }
  void FileSettled() override { ++rated; }
  void FolderWalked() override {}

  // What the next batch added.
  Paths TakeListed() { return std::exchange(listed, {}); }
  Paths TakeStarted() { return std::exchange(started, {}); }

  Paths started;
  Paths listed;
  Paths unreadable;
  int rated = 0;
};

class Told final : public WatchReport {
 public:
  void Trouble(const std::string&, const Error& error) override { trouble.push_back(error); }
  void Rescanning(const std::string& path) override { rescans.push_back(path); }
  std::vector<Error> trouble;
  std::vector<std::string> rescans;
};

const Time t0 = LandingWatch::Clock::now();
constexpr std::chrono::milliseconds ms(int n) { return std::chrono::milliseconds(n); }

class LandingWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = WatchStop::Make();
    ASSERT_TRUE(made);
    stop_.emplace(std::move(made).value());
    buffer_ = WorkBuffer::Allocate();
    ASSERT_TRUE(buffer_);
  }

  void Start(LandingRules rules = {}) {
    auto root = Folder::Open(tmp_.Path().string());
    ASSERT_TRUE(root);
    auto watch = FolderWatch::Open(std::move(root).value(), tmp_.Path().string(), std::make_unique<Fed>(fed_));
    ASSERT_TRUE(watch) << watch.error();
    std::vector<FolderWatch> watches;
    watches.push_back(std::move(watch).value());
    watch_.emplace(std::move(watches), std::move(rules), *stop_);
  }

  // The system says `changes` (paths written with '/'), heard at `when`.
  void Hear(std::vector<Change> changes, Time when) {
    for (Change& change : changes) change.path = Native(change.path);
    fed_.push_back(std::move(changes));
    const auto going = watch_->Listen(0, ms(0), when, told_);
    ASSERT_TRUE(going && *going);
  }
  void Written(const std::string& relative, Time when) { Hear({{ChangeKind::kFileWritten, relative}}, when); }
  // The paths listed by the files settled at `when`.
  Paths RateAt(Time when) {
    watch_->RateSettled(when, *buffer_, sink_);
    return sink_.TakeListed();
  }
  std::string Shown(const std::string& relative) const { return tmp_.Slash(relative); }

  TempFolder tmp_;
  std::deque<std::vector<Change>> fed_;
  std::optional<WatchStop> stop_;
  std::unique_ptr<WorkBuffer> buffer_;
  std::optional<LandingWatch> watch_;
  Recorded sink_;
  Told told_;
};

const std::vector<std::uint8_t> kListed = PeImageBuilder::Dropper().Build();

// A file is rated once it has held still, under its whole path below the
// watched folder (a new folder's too); one still growing waits on.
TEST_F(LandingWatchTest, AFileIsRatedOnceItHeldStillAndAGrowingOneWaits) {
  Start();
  // A folder that comes in is walked for what it holds.
  tmp_.Write("new/sub/drop.exe", kListed);
  tmp_.Write("notes.txt", "plain text");
  Hear({{ChangeKind::kFolderAdded, "new"}, {ChangeKind::kFileWritten, "notes.txt"}}, t0);
  EXPECT_EQ(watch_->NextCheck(), t0 + kSettleTime);
  EXPECT_EQ(RateAt(t0 + ms(1999)), Paths{});
  EXPECT_EQ(sink_.rated, 0);

  // Still being written when it falls due: only the other file is rated.
  std::ofstream(tmp_.Path() / "new/sub/drop.exe", std::ios::binary | std::ios::app) << std::string(512, '\0');
  EXPECT_EQ(RateAt(t0 + ms(2000)), Paths{});
  EXPECT_EQ(sink_.TakeStarted(), Paths{Shown("notes.txt")});
  EXPECT_EQ(RateAt(t0 + ms(3999)), Paths{});
  EXPECT_EQ(RateAt(t0 + ms(4000)), Paths{Shown("new/sub/drop.exe")});
  EXPECT_EQ(sink_.rated, 2);
  EXPECT_EQ(watch_->NextCheck(), std::nullopt);
}

// A browser writes into a partial name and renames it when done: only the
// final name is rated, and only once.
TEST_F(LandingWatchTest, APartialDownloadIsRatedUnderItsFinalNameOnly) {
  Start();
  tmp_.Write("setup.exe.crdownload", kListed);
  Written("setup.exe.crdownload", t0);
  EXPECT_EQ(RateAt(t0 + ms(5000)), Paths{});
  fs::rename(tmp_.Path() / "setup.exe.crdownload", tmp_.Path() / "setup.exe");
  Written("setup.exe", t0 + ms(5000));
  Written("setup.exe", t0 + ms(5100));  // said twice (a folder's walk and its own notice)
  EXPECT_EQ(RateAt(t0 + ms(7100)), Paths{Shown("setup.exe")});
  EXPECT_EQ(sink_.rated, 1);
}

// Notices the system dropped: the folder is walked again, said, and only
// what is new or changed since it was rated is rated again.
TEST_F(LandingWatchTest, ALostBatchWalksTheFolderAgainForWhatChanged) {
  Start();
  tmp_.Write("a.exe", kListed);
  tmp_.Write("sub/b.exe", kListed);
  Hear({{ChangeKind::kFileWritten, "a.exe"}, {ChangeKind::kFileWritten, "sub/b.exe"}}, t0);
  EXPECT_EQ(RateAt(t0 + kSettleTime), (Paths{Shown("a.exe"), Shown("sub/b.exe")}));

  tmp_.Write("sub/deeper/c.exe", kListed);  // unsaid: its notice was lost
  std::ofstream(tmp_.Path() / "a.exe", std::ios::binary | std::ios::app) << std::string(16, '\0');
  fs::rename(tmp_.Path() / "sub/b.exe", tmp_.Path() / "sub/renamed.exe");  // the same content
  Hear({{ChangeKind::kLost, ""}}, t0 + ms(3000));
  EXPECT_EQ(told_.rescans, std::vector<std::string>{tmp_.Path().string()});
  EXPECT_EQ(RateAt(t0 + ms(5000)), (Paths{Shown("a.exe"), Shown("sub/deeper/c.exe")}));
  EXPECT_EQ(sink_.rated, 4);
}

// What the user's exclusions name and the folders to skip (the
// quarantine's, and any other quarantine folder: named so, holding a
// manifest) are never opened, whether noticed or walked again.
TEST_F(LandingWatchTest, ExcludedFilesAndSkippedFoldersAreNeverOpened) {
  tmp_.Write("kept/held.exe", kListed);
  tmp_.Write("other/Virus-Quarantine/manifest.jsonl", std::string_view());
  auto exclusions = std::make_shared<Exclusions>();
  ASSERT_FALSE(exclusions->Add("cache/").has_value());
  ASSERT_FALSE(exclusions->Add("**/*.iso").has_value());
  const auto kept = IdentifyFolder((tmp_.Path() / "kept").string());
  ASSERT_TRUE(kept);
  LandingRules rules;
  rules.exclusions = exclusions;
  rules.skipFolders = {*kept};
  Start(rules);
  for (const char* path : {"cache/x.exe", "deep/film.iso", "kept/held.exe", "other/Virus-Quarantine/stored.exe",
                           "ok.exe"}) {
    tmp_.Write(path, kListed);
    Written(path, t0);
  }
  EXPECT_EQ(RateAt(t0 + kSettleTime), Paths{Shown("ok.exe")});
  Hear({{ChangeKind::kLost, ""}}, t0 + kSettleTime);
  tmp_.Write("cache/y.exe", kListed);
  EXPECT_EQ(RateAt(t0 + 2 * kSettleTime), Paths{});
  EXPECT_EQ(sink_.rated, 1);
  EXPECT_TRUE(told_.trouble.empty());
}

// A burst is rated in one batch by several workers, each file once.
TEST_F(LandingWatchTest, ABurstIsRatedByWorkersEachFileOnce) {
  LandingRules rules;
  rules.jobs = 4;
  Start(rules);
  Paths expected;
  for (int i = 0; i < 200; ++i) {
    const std::string path = "burst/" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".exe";
    tmp_.Write(path, i % 2 == 0 ? kListed : testing::Bytes("no image"));
    Written(path, t0 + ms(i));
    if (i % 2 == 0) expected.insert(Shown(path));
  }
  EXPECT_EQ(RateAt(t0 + ms(199) + kSettleTime), expected);
  EXPECT_EQ(sink_.rated, 200);
  EXPECT_TRUE(sink_.unreadable.empty());
}

// Run on the system's own notices: each watch's thread sleeps on them,
// the caller's thread rates, and the stop ends both. What lands is waited
// for (at most a generous while); this is the one place a real settle
// time passes.
TEST(LandingWatchRunTest, RatesWhatLandsOnItsOwnThreadsUntilStopped) {
  TempFolder tmp;
  auto stop = WatchStop::Make();
  ASSERT_TRUE(stop);
  auto opened = FolderWatch::Open(tmp.Path().string(), *stop);
  ASSERT_TRUE(opened) << opened.error();
  std::vector<FolderWatch> watches;
  watches.push_back(std::move(opened).value());
  LandingWatch watch(std::move(watches), {}, *stop);
  const auto buffer = WorkBuffer::Allocate();
  ASSERT_TRUE(buffer);

  // Told on the watch's thread, read on the test's.
  class Shared final : public ScanSink {
   public:
    bool GoingOn() const override { return true; }
    void FileStarted(std::string_view) override {}
    void FileListed(EntryPath path, Verdict, const FileIdentity&) override {
      std::lock_guard lock(mutex);
      listed.insert(path.Whole());
    }
    void Unreadable(UnreadableEntry) override {}
    void FileSettled() override { ++rated; }
    void FolderWalked() override {}
    std::mutex mutex;
    Paths listed;
    std::atomic<int> rated{0};
  } sink;
  WatchReport quiet;
  std::thread runner([&] { watch.Run(*buffer, sink, quiet); });
  tmp.Write("came/drop.exe", kListed);
  tmp.Write("notes.txt", "plain text");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (sink.rated.load() < 2 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(ms(20));
  }
  stop->Request();
  runner.join();
  EXPECT_EQ(sink.rated.load(), 2);
  EXPECT_EQ(sink.listed, Paths{tmp.Slash("came/drop.exe")});
}

}  // namespace
}  // namespace drevlin
