// Whole scans with the real rating over generated PE images, one session at
// a time and side by side.
#include "scan/scan_session.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/read_only_file.h"
#include "rating/work_buffer.h"
#include "scan/recording_observer.h"
#include "support/log_bytes.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::LogOf;
using testing::PeImageBuilder;
using testing::RecordingObserver;
using testing::TempFolder;
using testing::Totals;

// Runs a whole scan on the calling thread and returns when it has ended. Each call allocates its
// own work buffer, so scans on two threads do not share one. The assertion leaves only this
// function, which is why the helper returns void.
void RunScan(ScanSession& session, const std::string& folder, ScanObserver& observer) {
  const auto buffer = WorkBuffer::Allocate();
  ASSERT_TRUE(buffer);
  session.Run(folder, *buffer, observer);
}

// Copies the paths while the session is locked, so the result can be used after the lock is gone.
std::vector<std::string> Paths(ScanSession& session) {
  std::vector<std::string> out;
  session.Exclusive([&] {
    for (int r = 0; r < session.Findings().Count(); ++r) out.push_back(session.Findings().At(r).path);
  });
  return out;
}

TEST(ScanSessionTest, ListsTheImagesInOrderReportsEachStepAndLogsThem) {
  TempFolder tmp;
  tmp.Write("low.exe", PeImageBuilder::Typical().Build());
  tmp.Write("nested/.hidden/drop.exe", PeImageBuilder::Dropper().Build());
  tmp.Write("nested/clean.exe", PeImageBuilder::Typical().VersionInfo(0x0804, 936, u"Maker").Build());
  tmp.Write("readme.txt", "not an image");
#ifndef _WIN32
  // A FIFO is counted as a file, never opened.
  ASSERT_EQ(::mkfifo((tmp.Path() / "nested/pipe.exe").c_str(), 0644), 0);
  constexpr int kFiles = 5;
#else
  constexpr int kFiles = 4;
#endif

  ScanSession session;
  RecordingObserver observer;
  RunScan(session, tmp.Slash(), observer);

  const std::string drop = tmp.Slash("nested/.hidden/drop.exe");
  const std::string low = tmp.Slash("low.exe");
  // Only a file's own name makes it hidden: the folder's dot adds nothing.
  EXPECT_EQ(Paths(session), (std::vector<std::string>{drop, low}));
  // Read without the lock: the scan ran on this thread and is over.
  EXPECT_EQ(session.Findings().At(0).Percent(), 28);
  EXPECT_EQ(session.Findings().At(0).verdict.level, Level::kMedium);
  // Each finding remembers which file was rated.
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(::stat(drop.c_str(), &st), 0);
  // Device, inode and size together tell this file apart from another one later found under the
  // same path.
  EXPECT_EQ(session.Findings().At(0).file,
            (FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                          static_cast<std::uint64_t>(st.st_size)}));
#else
  // No stat: the volume and file number the system gives an opened file.
  const auto opened = ReadOnlyFile::Open(drop);
  ASSERT_TRUE(opened);
  EXPECT_EQ(session.Findings().At(0).file, opened->Identity());
#endif
  EXPECT_EQ(observer.started.size(), static_cast<std::size_t>(kFiles));
  // The files are numbered as they are rated, so the last number equals the count of files.
  EXPECT_EQ(observer.rated.back(), kFiles);
  // The tree has two folders below the start folder: nested and .hidden inside it.
  EXPECT_EQ(observer.foldersWalked, 2);
  ASSERT_EQ(observer.added.size(), 2u);
  for (const auto& added : observer.added) {
    // Each finding is reported with the row it took and the count with it.
    const int expectedRow = added.path == drop ? 0 : added.count == 1 ? 0 : 1;
    // The row is the one taken at that moment, not the final one. The dropper goes to the top
    // either way. The other image gets row 0 if it was found first, with a count of 1, and row 1
    // if the dropper was already there.
    EXPECT_EQ(added.row, expectedRow) << added.path;
  }

  // Both endings are reported exactly once, and the summary given at the first still lacks the
  // result of the log.
  ASSERT_EQ(observer.walkEnded.size(), 1u);
  EXPECT_EQ(observer.walkEnded[0].end, ScanEnd::kFinished);
  EXPECT_FALSE(observer.walkEnded[0].logWritten) << "the walk ends before the log is written";
  ASSERT_EQ(observer.scanEnded.size(), 1u);
  const ScanSummary& summary = observer.scanEnded[0];
  EXPECT_EQ(summary.folder, tmp.Slash());
  EXPECT_EQ(summary.scanned, kFiles);
  EXPECT_EQ(summary.suspicious, 2);
  EXPECT_TRUE(summary.logWritten);
  EXPECT_EQ(LogOf(tmp), drop + "\t\t28%\r\n" + low + "\t\t5%\r\n" + Totals(kFiles, 2));
  EXPECT_EQ(session.Scanning(), 1) << "a walk that ends by itself is no stop";
}

TEST(ScanSessionTest, AStoppedScanLogsTheFindingsMadeSoFar) {
  TempFolder tmp;
  const auto image = PeImageBuilder::Dropper().Build();
  for (int i = 0; i < 6; ++i) tmp.Write("d" + std::to_string(i) + ".exe", image);

  ScanSession session;
  RecordingObserver observer;
  observer.onFileStarted = [&](std::size_t files) {
    // The stop arrives when the second file has been started but not yet rated. That file is still
    // finished, so the scan ends with 2 files and 2 findings and not with 1.
    if (files == 2) session.RequestStop();
  };
  RunScan(session, tmp.Slash(), observer);

  const ScanSummary summary = session.Summary();
  EXPECT_EQ(summary.end, ScanEnd::kStopped);
  EXPECT_EQ(summary.scanned, 2);
  const auto paths = Paths(session);
  // A fatal check, because the next one reads both entries.
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(LogOf(tmp), paths[0] + "\t\t28%\r\n" + paths[1] + "\t\t28%\r\n" + Totals(2, 2));
}

TEST(ScanSessionTest, ALogThatCannotBeWrittenIsRecordedWithItsReason) {
  TempFolder tmp;
  // A folder in the log's place makes the write fail without any change of permissions.
  fs::create_directory(tmp.Path() / "tolbrin.log");
  ScanSession session;
  RecordingObserver observer;
  RunScan(session, tmp.Slash(), observer);
  const ScanSummary summary = session.Summary();
  EXPECT_EQ(summary.end, ScanEnd::kFinished);
  EXPECT_FALSE(summary.logWritten);
  ASSERT_TRUE(summary.logError);
  EXPECT_TRUE(summary.logError->Is(std::errc::is_a_directory));

  ScanSession unlogged(ScanOptions{.writeLog = false});
  RunScan(unlogged, tmp.Slash(), observer);
  EXPECT_FALSE(unlogged.Summary().logWritten);
  // The written flag is false in both cases. Only the error tells a log that failed from one that
  // was not asked for.
  EXPECT_FALSE(unlogged.Summary().logError);
}

// Holds its scan after the first file is rated until released.
class HoldingObserver : public RecordingObserver {
 public:
  // Records the number first, then blocks the scan's own thread. The flag for the release is never
  // reset, so the scan is held once and later files pass straight through.
  void OnFileRated(std::int32_t number) override {
    RecordingObserver::OnFileRated(number);
    std::unique_lock lock(mutex_);
    held_ = true;
    changed_.notify_all();
    // The wait gives up the mutex, so Release() can take it. Testing the flag also covers a
    // release that came before the wait.
    changed_.wait(lock, [&] { return released_; });
  }
  // Returns at once if the scan is already held, since the flag stays set.
  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return held_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
};

TEST(ScanSessionTest, TwoScansSideBySideKeepTheirOwnStopAndCounts) {
  TempFolder first, second;
  const auto dropper = PeImageBuilder::Dropper().Build();
  const auto typical = PeImageBuilder::Typical().Build();
  for (int i = 0; i < 4; ++i) first.Write("a" + std::to_string(i) + ".exe", dropper);
  for (int i = 0; i < 3; ++i) second.Write("b" + std::to_string(i) + ".exe", typical);
  second.Write("notes.txt", "plain");

  ScanSession held(ScanOptions{.writeLog = false});
  HoldingObserver heldObserver;
  // The thread uses the session, the folder and the observer by reference, so it must be joined
  // before any of them goes out of scope.
  std::thread worker([&] { RunScan(held, first.Slash(), heldObserver); });
  heldObserver.WaitUntilHeld();

  // The other scan runs whole while the first is held in the middle.
  ScanSession other(ScanOptions{.writeLog = false});
  RecordingObserver otherObserver;
  RunScan(other, second.Slash(), otherObserver);

  // The stop must be requested before the release. In the other order the worker could begin a
  // second file first, and the count of 1 below would not be certain.
  held.RequestStop();
  heldObserver.Release();
  worker.join();

  EXPECT_EQ(held.Summary().end, ScanEnd::kStopped);
  EXPECT_EQ(held.Summary().scanned, 1);
  EXPECT_EQ(held.Summary().suspicious, 1);
  EXPECT_EQ(other.Summary().end, ScanEnd::kFinished);
  EXPECT_EQ(other.Scanning(), 1) << "stopping one scan leaves the other alone";
  // Three images and the text file are scanned, and only the images are listed.
  EXPECT_EQ(other.Summary().scanned, 4);
  EXPECT_EQ(other.Summary().suspicious, 3);
  // Neither list may hold a path from the other scan's folder, which would show that the sessions
  // share their findings.
  for (const auto& path : Paths(other)) EXPECT_TRUE(path.starts_with(second.Slash())) << path;
  for (const auto& path : Paths(held)) EXPECT_TRUE(path.starts_with(first.Slash())) << path;
}

}  // namespace
}  // namespace drevlin
