// What lands below watched folders, rated through the scan's pipeline: on a
// clock the test drives and with the watch's notices handed in by the test,
// so nothing sleeps and a lost batch can be forced.
#include "scan/landing_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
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

// A source that says nothing: the test hands the notices in itself.
class Silent final : public ChangeSource {
 public:
  bool CoversSubfolders() const override { return false; }
  Status Watch(const std::string&, const Folder&) override { return {}; }
  Result<bool> Wait(std::optional<std::chrono::milliseconds>, std::vector<Change>&) override { return false; }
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
    auto watch = FolderWatch::Open(std::move(root).value(), tmp_.Path().string(), std::make_unique<Silent>());
    ASSERT_TRUE(watch) << watch.error();
    std::vector<FolderWatch> watches;
    watches.push_back(std::move(watch).value());
    watch_.emplace(std::move(watches), std::move(rules), *stop_);
  }

  // The watch says `relative` (written with '/') landed, at `when`.
  void Landed(const std::string& relative, Time when) { Say(WatchEventKind::kLanded, Native(relative), when); }
  void Say(WatchEventKind kind, const std::string& path, Time when) {
    std::vector<WatchEvent> events{{kind, path, {}}};
    watch_->Take(0, events, when, told_);
  }
  // The paths listed by the files settled at `when`.
  Paths RateAt(Time when) {
    watch_->RateSettled(when, *buffer_, sink_);
    return sink_.TakeListed();
  }
  std::string Shown(const std::string& relative) const { return tmp_.Slash(relative); }

  TempFolder tmp_;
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
  tmp_.Write("new/sub/drop.exe", kListed);
  tmp_.Write("notes.txt", "plain text");
  Landed("new/sub/drop.exe", t0);
  Landed("notes.txt", t0);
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
  Landed("setup.exe.crdownload", t0);
  EXPECT_EQ(RateAt(t0 + ms(5000)), Paths{});
  fs::rename(tmp_.Path() / "setup.exe.crdownload", tmp_.Path() / "setup.exe");
  Landed("setup.exe", t0 + ms(5000));
  Landed("setup.exe", t0 + ms(5100));  // said twice (a folder's walk and its own notice)
  EXPECT_EQ(RateAt(t0 + ms(7100)), Paths{Shown("setup.exe")});
  EXPECT_EQ(sink_.rated, 1);
}

// Notices the system dropped: the folder is walked again, said, and only
// what is new or changed since it was rated is rated again.
TEST_F(LandingWatchTest, ALostBatchWalksTheFolderAgainForWhatChanged) {
  Start();
  tmp_.Write("a.exe", kListed);
  tmp_.Write("sub/b.exe", kListed);
  Landed("a.exe", t0);
  Landed("sub/b.exe", t0);
  EXPECT_EQ(RateAt(t0 + kSettleTime), (Paths{Shown("a.exe"), Shown("sub/b.exe")}));

  tmp_.Write("sub/deeper/c.exe", kListed);  // unsaid: its notice was lost
  std::ofstream(tmp_.Path() / "a.exe", std::ios::binary | std::ios::app) << std::string(16, '\0');
  fs::rename(tmp_.Path() / "sub/b.exe", tmp_.Path() / "sub/renamed.exe");  // the same content
  Say(WatchEventKind::kRescan, "", t0 + ms(3000));
  EXPECT_EQ(told_.rescans, std::vector<std::string>{tmp_.Path().string()});
  EXPECT_EQ(RateAt(t0 + ms(5000)), (Paths{Shown("a.exe"), Shown("sub/deeper/c.exe")}));
  EXPECT_EQ(sink_.rated, 4);
}

// What the user's exclusions name and the folders to skip (the
// quarantine's) are never opened, whether noticed or walked again.
TEST_F(LandingWatchTest, ExcludedFilesAndSkippedFoldersAreNeverOpened) {
  tmp_.Write("kept/held.exe", kListed);
  auto exclusions = std::make_shared<Exclusions>();
  ASSERT_FALSE(exclusions->Add("cache/").has_value());
  ASSERT_FALSE(exclusions->Add("**/*.iso").has_value());
  const auto kept = IdentifyFolder((tmp_.Path() / "kept").string());
  ASSERT_TRUE(kept);
  LandingRules rules;
  rules.exclusions = exclusions;
  rules.skipFolders = {*kept};
  Start(rules);
  for (const char* path : {"cache/x.exe", "deep/film.iso", "kept/held.exe", "ok.exe"}) {
    tmp_.Write(path, kListed);
    if (std::string_view(path) != "kept/held.exe") Landed(path, t0);
  }
  Landed("kept/held.exe", t0);
  EXPECT_EQ(RateAt(t0 + kSettleTime), Paths{Shown("ok.exe")});
  Say(WatchEventKind::kRescan, "", t0 + kSettleTime);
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
    Landed(path, t0 + ms(i));
    if (i % 2 == 0) expected.insert(Shown(path));
  }
  EXPECT_EQ(RateAt(t0 + ms(199) + kSettleTime), expected);
  EXPECT_EQ(sink_.rated, 200);
  EXPECT_TRUE(sink_.unreadable.empty());
}

}  // namespace
}  // namespace drevlin
