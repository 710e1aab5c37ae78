/*
 * Keeps the counts, ordered findings and outcome of one scan while a walk feeds it, and passes
 * steps on to an observer. Run marks the scan as running, opens and walks the folder, settles how
 * it ended, then writes the log from a snapshot. Findings sit behind one mutex and the summary
 * behind another, while the file and finding counts are atomics merged in when the summary is
 * copied out.
 */
#include "scan/scan_session.h"

#include <utility>

#include "platform/folder.h"
#include "platform/resolved_path.h"
#include "scan/walk_folder.h"

namespace drevlin {

ScanSession::ScanSession(ScanOptions options) : options_(std::move(options)) {}

void ScanSession::Unreadable(UnreadableEntry entry) {
  std::lock_guard lock(summaryMutex_);
  summary_.unreadable.push_back(std::move(entry));
}

// Leaves suspiciousCount_ alone, so an allowed file is not among the findings made. The two locks
// are taken one after the other, and the observer is called with neither held.
void ScanSession::FileAllowed(EntryPath path, Verdict verdict, const FileIdentity& file, const AllowEntry& entry) {
  Finding finding{std::move(path), -1, std::move(verdict), file};
  UpdateSummary([](ScanSummary& summary) { ++summary.allowed; });
  if (options_.keepAllowed) Exclusive([&] { allowed_.push_back({finding, entry}); });
  observer_->OnFindingAllowed(finding, entry);
}

void ScanSession::ArchiveRead(const ArchiveTally& tally) {
  UpdateSummary([&](ScanSummary& summary) {
    summary.archives += static_cast<std::int64_t>(tally.archives);
    summary.membersRated += static_cast<std::int64_t>(tally.handed);
  });
}

void ScanSession::Excluded(std::string_view /*path*/, bool folder) {
  UpdateSummary([&](ScanSummary& summary) { ++(folder ? summary.excludedFolders : summary.excludedFiles); });
}

void ScanSession::UpdateSummary(const std::function<void(ScanSummary&)>& change) {
  std::lock_guard lock(summaryMutex_);
  change(summary_);
}

void ScanSession::Exclusive(const std::function<void()>& step) {
  std::lock_guard lock(mutex_);
  step();
}

ScanSummary ScanSession::Summary() const {
  std::lock_guard lock(summaryMutex_);
  ScanSummary summary = summary_;
  // The counter holds the next file's number: after three settled files it stands at 4, giving 3.
  // Both counts go into the copy alone.
  summary.scanned = scannedCounter_.load() - 1;
  summary.suspicious = suspiciousCount_.load();
  return summary;
}

// Takes summaryMutex_ while holding mutex_; an UpdateSummary step that called Exclusive would
// reverse that order and could deadlock. With keepFindings off, rows stay empty though suspicious
// still counts.
ScanLogSnapshot ScanSession::LogSnapshot() {
  ScanLogSnapshot snapshot;
  Exclusive([&] {
    snapshot.rows.reserve(static_cast<std::size_t>(findings_.Count()));
    for (int r = 0; r < findings_.Count(); ++r) snapshot.rows.push_back({findings_.At(r).path, findings_.At(r).Percent()});
    const ScanSummary summary = Summary();
    snapshot.scanned = summary.scanned;
    snapshot.suspicious = summary.suspicious;
  });
  return snapshot;
}

void ScanSession::FileListed(EntryPath path, Verdict verdict, const FileIdentity& file) {
  Finding finding{std::move(path), 0, std::move(verdict), file};
  int row = -1;
  std::int32_t count = 0;
  // The count and the row change together, where no reader can see one
  // without the other. The observer is told after, outside the lock: it
  // gets a copy and never holds up the next finding.
  Exclusive([&] {
    count = ++suspiciousCount_;
    // Counts from zero: the first finding raises the count to 1 and gets 0.
    finding.discovery = count - 1;
    if (options_.keepFindings) row = findings_.Add(finding);
  });
  observer_->OnFindingAdded(finding, row, count);
}

void ScanSession::Begin(const std::string& folderPath) {
  auto resolved = ResolvedPath(folderPath);
  UpdateSummary([&](ScanSummary& summary) {
    summary.folder = folderPath;
    summary.resolvedFolder = resolved ? std::move(resolved).value() : std::string();
    summary.end = ScanEnd::kRunning;
  });
}

void ScanSession::Run(std::string folderPath, WorkBuffer& buffer, ScanObserver& observer) {
  Follow(observer);
  Begin(folderPath);
  // Opened once: the walk and the log reach the folder through this handle,
  // so a path swapped for a link meanwhile leads neither anywhere else.
  const auto folder = Folder::Open(folderPath);
  if (folder) {
    WalkFolder(*folder, folderPath, buffer, options_, *this);
  } else {
    Unreadable({folderPath, true, ReasonOf(folder.error())});
  }
  // Finished means only that no stop was requested by now: a folder that failed to open can end so
  // too, with its unreadable entry telling the difference.
  UpdateSummary([&](ScanSummary& summary) { summary.end = Scanning() == 1 ? ScanEnd::kFinished : ScanEnd::kStopped; });
  observer.OnWalkEnded(Summary());

  if (options_.writeLog) {
    const Status written = folder ? WriteScanLog(*folder, LogSnapshot()) : Status(ReasonOf(folder.error()));
    UpdateSummary([&](ScanSummary& summary) {
      summary.logWritten = written.ok();
      if (!written) summary.logError = written.error();
    });
  }
  observer.OnScanEnded(Summary());
}

}  // namespace drevlin
