// The walk with rating workers: whatever their number, the session and the
// observer see the same steps in the same order as with none.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "rating/work_buffer.h"
#include "scan/recording_observer.h"
#include "scan/scan_session.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::PeImageBuilder;
using testing::RecordingObserver;
using testing::TempFolder;

// A seeded tree of nested folders: images listed at several percentages
// (many alike, so the discovery order decides), images not listed, plain
// and small files, a FIFO, a dangling link and a link back up.
void MakeTree(const TempFolder& root) {
  std::mt19937 random(7);
  const std::vector<std::vector<std::uint8_t>> images = {
      PeImageBuilder::Typical().Build(),
      PeImageBuilder::Dropper().Build(),
      PeImageBuilder::Dropper().VersionInfo(0x409, 0x4b0, u"Acme Ltd").Build(),
      PeImageBuilder::Typical().VersionInfo(0x409, 0x4b0, u"Quiet Co").Build(),
      PeImageBuilder::Dropper().FileSize(300'000).Build(),
  };
  for (int i = 0; i < 240; ++i) {
    std::string folder;
    for (int depth = static_cast<int>(random() % 4); depth > 0; --depth) {
      folder += "d" + std::to_string(random() % 5) + "/";
    }
    const std::string name = folder + "f" + std::to_string(i);
    switch (random() % 4) {
      case 0:
        root.Write(name + ".txt", std::string(1500 + random() % 3000, 'x'));
        break;
      case 1:
        root.Write(name + ".bin", std::string_view("small"));
        break;
      default:
        root.Write(name + ".exe", images[random() % images.size()]);
    }
  }
#ifndef _WIN32
  // A FIFO and links are POSIX facilities (Wine makes no links).
  ASSERT_EQ(::mkfifo((root.Path() / "d1/pipe").c_str(), 0600), 0);
  fs::create_symlink(root.Path() / "nothing", root.Path() / "d2/dangling");
  fs::create_directory_symlink(root.Path(), root.Path() / "d3/up");
#endif
}

struct Outcome {
  RecordingObserver observer;
  ScanSummary summary;
  std::vector<std::pair<std::string, std::int32_t>> list;  // path and discovery, in list order
};

void Scan(const std::string& folder, int jobs, Outcome& out) {
  ScanSession session(ScanOptions{.writeLog = false, .jobs = jobs});
  const auto buffer = WorkBuffer::Allocate();
  ASSERT_TRUE(buffer);
  session.Run(folder, *buffer, out.observer);
  out.summary = session.Summary();
  session.Exclusive([&] {
    for (int r = 0; r < session.Findings().Count(); ++r) {
      out.list.emplace_back(session.Findings().At(r).path, session.Findings().At(r).discovery);
    }
  });
}

TEST(ParallelScanTest, AnyNumberOfWorkersReportsTheSameStepsInTheSameOrder) {
  TempFolder root;
  MakeTree(root);
  const std::string folder = root.Path().string() + "/";
  Outcome one;
  Scan(folder, 1, one);
  ASSERT_GT(one.summary.suspicious, 50);
  ASSERT_GT(one.summary.scanned, 200);

  for (int jobs : {2, 3, 8}) {
    Outcome many;
    Scan(folder, jobs, many);
    const std::string what = std::to_string(jobs) + " jobs";
    EXPECT_EQ(many.observer.started, one.observer.started) << what;
    EXPECT_EQ(many.observer.rated, one.observer.rated) << what;
    EXPECT_EQ(many.observer.foldersWalked, one.observer.foldersWalked) << what;
    ASSERT_EQ(many.observer.added.size(), one.observer.added.size()) << what;
    for (std::size_t i = 0; i < one.observer.added.size(); ++i) {
      EXPECT_EQ(many.observer.added[i].path, one.observer.added[i].path) << what;
      EXPECT_EQ(many.observer.added[i].row, one.observer.added[i].row) << what;
      EXPECT_EQ(many.observer.added[i].count, one.observer.added[i].count) << what;
    }
    EXPECT_EQ(many.list, one.list) << what;
    EXPECT_EQ(many.summary.scanned, one.summary.scanned) << what;
    EXPECT_EQ(many.summary.suspicious, one.summary.suspicious) << what;
    EXPECT_EQ(many.summary.end, ScanEnd::kFinished) << what;
    ASSERT_EQ(many.summary.unreadable.size(), one.summary.unreadable.size()) << what;
    for (std::size_t i = 0; i < one.summary.unreadable.size(); ++i) {
      EXPECT_EQ(many.summary.unreadable[i].path, one.summary.unreadable[i].path) << what;
    }
  }
}

TEST(ParallelScanTest, AStopEndsTheScanAfterTheFilesInHand) {
  TempFolder root;
  MakeTree(root);
  Outcome out;
  ScanSession session(ScanOptions{.writeLog = false, .jobs = 4});
  // Asked on the walk's thread as the 20th file is reported.
  out.observer.onFileStarted = [&](std::size_t started) {
    if (started == 20) session.RequestStop();
  };
  const auto buffer = WorkBuffer::Allocate();
  ASSERT_TRUE(buffer);
  session.Run(root.Path().string() + "/", *buffer, out.observer);
  const ScanSummary summary = session.Summary();
  EXPECT_EQ(summary.end, ScanEnd::kStopped);
  EXPECT_GE(summary.scanned, 20);
  EXPECT_LT(summary.scanned, 200);  // at most two batches of 16 files per worker, and the one being filled
  EXPECT_EQ(static_cast<std::size_t>(summary.scanned), out.observer.rated.size());
  EXPECT_EQ(static_cast<std::size_t>(summary.suspicious), out.observer.added.size());
}

}  // namespace
}  // namespace drevlin
