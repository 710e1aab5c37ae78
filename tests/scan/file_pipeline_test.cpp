// The per-file pipeline without a walk: a file named by its path, or handed
// over open as a container's member would be, is settled into a scan
// exactly as the walk settles it.
#include "scan/file_pipeline.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "rating/file_blocks.h"
#include "rating/work_buffer.h"
#include "scan/recording_observer.h"
#include "scan/scan_session.h"
#include "support/as_ordinary_user.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::PeImageBuilder;
using testing::RecordingObserver;
using testing::TempFolder;

// Bytes in memory as a container reader hands a member over; the read at
// `failAt` fails.
class MemberBytes final : public BlockReader {
 public:
  explicit MemberBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset == failAt) return Error::System(std::make_error_code(std::errc::io_error), Operation::kRead);
    if (offset >= bytes_.size()) return std::size_t{0};
    const std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - offset);
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
  }
  std::uint64_t failAt = UINT64_MAX;

 private:
  std::vector<std::uint8_t> bytes_;
};

// What a scan was told and what it kept, comparable as a whole.
struct Told {
  RecordingObserver observer;
  std::vector<Finding> findings;
  std::vector<UnreadableEntry> unreadable;
  std::int32_t scanned = 0;
};

void Keep(Told& told, ScanSession& session) {
  session.Exclusive([&] {
    for (int r = 0; r < session.Findings().Count(); ++r) told.findings.push_back(session.Findings().At(r));
  });
  told.unreadable = session.Summary().unreadable;
  told.scanned = session.Summary().scanned;
}

void ExpectSame(const Told& settled, const Told& walked) {
  EXPECT_EQ(settled.observer.started, walked.observer.started);
  EXPECT_EQ(settled.observer.rated, walked.observer.rated);
  EXPECT_EQ(settled.scanned, walked.scanned);
  ASSERT_EQ(settled.observer.added.size(), walked.observer.added.size());
  for (std::size_t i = 0; i < walked.observer.added.size(); ++i) {
    EXPECT_EQ(settled.observer.added[i].path, walked.observer.added[i].path);
    EXPECT_EQ(settled.observer.added[i].row, walked.observer.added[i].row);
    EXPECT_EQ(settled.observer.added[i].count, walked.observer.added[i].count);
  }
  ASSERT_EQ(settled.findings.size(), walked.findings.size());
  for (std::size_t i = 0; i < walked.findings.size(); ++i) {
    const Finding& s = settled.findings[i];
    const Finding& w = walked.findings[i];
    EXPECT_EQ(s.path, w.path);
    EXPECT_EQ(s.discovery, w.discovery);
    EXPECT_EQ(s.file, w.file) << w.path;
    EXPECT_EQ(s.verdict.hits, w.verdict.hits) << w.path;
    EXPECT_EQ(s.verdict.percent, w.verdict.percent) << w.path;
    EXPECT_EQ(s.verdict.level, w.verdict.level) << w.path;
    EXPECT_EQ(s.verdict.company, w.verdict.company) << w.path;
  }
  ASSERT_EQ(settled.unreadable.size(), walked.unreadable.size());
  for (std::size_t i = 0; i < walked.unreadable.size(); ++i) {
    EXPECT_EQ(settled.unreadable[i].path, walked.unreadable[i].path);
    EXPECT_EQ(settled.unreadable[i].folder, walked.unreadable[i].folder);
    EXPECT_EQ(settled.unreadable[i].error.kind, walked.unreadable[i].error.kind);
    EXPECT_EQ(settled.unreadable[i].error.system, walked.unreadable[i].error.system);
    EXPECT_TRUE(settled.unreadable[i].error.path.empty());
  }
}

class FilePipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer = WorkBuffer::Allocate();
    ASSERT_TRUE(buffer);
  }

  // The scan of the whole folder, with `jobs` rating threads.
  Told Walked(int jobs = 1) {
    Told told;
    ScanSession session(ScanOptions{.writeLog = false, .jobs = jobs});
    session.Run(tmp.Slash(), *buffer, told.observer);
    Keep(told, session);
    return told;
  }

  // The same files, each settled by its path alone, in the walk's order.
  Told Settled(const std::vector<std::string>& paths) {
    Told told;
    ScanSession session;
    session.Follow(told.observer);
    for (const std::string& path : paths) SettleFile(path, *buffer, session);
    Keep(told, session);
    return told;
  }

  TempFolder tmp;
  std::unique_ptr<WorkBuffer> buffer;
};

TEST_F(FilePipelineTest, AFileNamedByItsPathIsSettledAsTheWalkSettlesIt) {
  // Listed at two percentages, an image not listed, files no image, too
  // small and too large, and (where there is one) a FIFO, counted but never
  // opened.
  tmp.Write("dropper.exe", PeImageBuilder::Dropper().Build());
  tmp.Write("typical.exe", PeImageBuilder::Typical().VersionInfo(0x409, 0x4b0, u"Acme Ltd").Build());
  tmp.Write("big.exe", PeImageBuilder::Dropper().FileSize(300'000).Build());
  tmp.Write("text.txt", std::string(3000, 'x'));
  tmp.Write("small.bin", std::string_view("small"));
  tmp.Write("huge.bin", std::string(3 * 1024 * 1024, 'h'));
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((tmp.Path() / "pipe").c_str(), 0600), 0);
#endif
  const Told walked = Walked();
  ASSERT_GE(walked.findings.size(), 2u);
  ExpectSame(Settled(walked.observer.started), walked);
  // Rated by workers, the walk still settles the same.
  ExpectSame(Walked(4), walked);
}

#ifndef _WIN32  // rights
TEST_F(FilePipelineTest, AFileThatCannotBeOpenedIsRecordedAsTheWalkRecordsIt) {
  tmp.Write("locked.exe", PeImageBuilder::Dropper().Build());
  fs::permissions(tmp.Path(), fs::perms(0755));
  fs::permissions(tmp.Path() / "locked.exe", fs::perms::none);
  testing::ExpectAsOrdinaryUser([&] {
    const Told walked = Walked();
    const Told settled = Settled(walked.observer.started);
    return walked.unreadable.size() == 1 && settled.unreadable.size() == 1 &&
           walked.unreadable[0].path == settled.unreadable[0].path &&
           settled.unreadable[0].error.Is(std::errc::permission_denied) &&
           walked.unreadable[0].error.Is(std::errc::permission_denied) && settled.observer.rated == walked.observer.rated;
  });
}
#endif

TEST_F(FilePipelineTest, AMemberHandedOverOpenIsRatedOnItsBytesUnderItsOwnName) {
  const auto image = PeImageBuilder::Dropper().Build();
  tmp.Write("x.exe", image);
  const Told walked = Walked();
  ASSERT_EQ(walked.findings.size(), 1u);

  // The same bytes named as the walk named the file: the same verdict,
  // but no file on the disk stands behind it.
  Told told;
  ScanSession session;
  session.Follow(told.observer);
  MemberBytes same(image);
  const Verdict verdict = SettleFile(walked.observer.started[0], same, image.size(), *buffer, session);
  Keep(told, session);
  ASSERT_EQ(told.findings.size(), 1u);
  EXPECT_EQ(told.findings[0].verdict.hits, walked.findings[0].verdict.hits);
  EXPECT_EQ(told.findings[0].verdict.percent, walked.findings[0].verdict.percent);
  EXPECT_EQ(verdict.percent, walked.findings[0].verdict.percent);
  EXPECT_EQ(told.findings[0].file, FileIdentity{});

  // A member's name is what the container reader makes it; a read that
  // fails leaves it unreadable under that name, and sizes outside the
  // window are not rated at all.
  const std::string member = tmp.Slash() + "a.zip!x.exe";
  MemberBytes failing(image);
  failing.failAt = 0;
  Error why;
  EXPECT_EQ(SettleFile(member, failing, image.size(), *buffer, session, {}, &why).outcome, RatingOutcome::kCannotOpen);
  EXPECT_TRUE(why.Is(std::errc::io_error));
  MemberBytes tiny(std::vector<std::uint8_t>(image.begin(), image.begin() + 100));
  EXPECT_EQ(SettleFile(member, tiny, 100, *buffer, session).outcome, RatingOutcome::kTooSmall);
  const ScanSummary summary = session.Summary();
  ASSERT_EQ(summary.unreadable.size(), 1u);
  EXPECT_EQ(summary.unreadable[0].path, member);
  EXPECT_TRUE(summary.unreadable[0].error.Is(std::errc::io_error));
  EXPECT_EQ(summary.scanned, 3);
  EXPECT_EQ(told.observer.started.back(), member);
}

}  // namespace
}  // namespace drevlin
