#include "scan/scan_session.h"

#include <algorithm>

#include "platform/resolved_path.h"
#include "scan/scan_log.h"
#include "scan/scan_observer.h"
#include "scan/walk_folder.h"

namespace drevlin {

int ScanSummary::UnreadableFiles() const {
  return static_cast<int>(
      std::count_if(unreadable.begin(), unreadable.end(), [](const auto& e) { return !e.folder && !e.Skipped(); }));
}

int ScanSummary::UnreadableFolders() const {
  return static_cast<int>(
      std::count_if(unreadable.begin(), unreadable.end(), [](const auto& e) { return e.folder && !e.Skipped(); }));
}

int ScanSummary::SkippedFolders() const {
  return static_cast<int>(std::count_if(unreadable.begin(), unreadable.end(), [](const auto& e) { return e.Skipped(); }));
}

ScanSession::ScanSession(ScanOptions options) : options_(std::move(options)) {}

void ScanSession::RecordUnreadable(UnreadableEntry entry) {
  std::lock_guard lock(summaryMutex_);
  summary_.unreadable.push_back(std::move(entry));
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
  summary.scanned = scannedCounter_.load() - 1;
  summary.suspicious = suspiciousCount_.load();
  return summary;
}

void ScanSession::AddFinding(EntryPath path, Verdict verdict, ScanObserver& observer, const FileIdentity& file) {
  Finding finding{std::move(path), 0, std::move(verdict), file};
  int row = -1;
  std::int32_t count = 0;
  // The count and the row change together, where no reader can see one
  // without the other. The observer is told after, outside the lock: it
  // gets a copy and never holds up the next finding.
  Exclusive([&] {
    count = ++suspiciousCount_;
    finding.discovery = count - 1;
    if (options_.keepFindings) row = findings_.Add(finding);
  });
  observer.OnFindingAdded(finding, row, count);
}

void ScanSession::Run(std::string folderPath, WorkBuffer& buffer, ScanObserver& observer) {
  std::error_code unresolved;
  std::string resolved = ResolvedPath(folderPath, unresolved);
  UpdateSummary([&](ScanSummary& summary) {
    summary.folder = folderPath;
    summary.resolvedFolder = std::move(resolved);
    summary.end = ScanEnd::kRunning;
  });
  // Opened once: the walk and the log reach the folder through this handle,
  // so a path swapped for a link meanwhile leads neither anywhere else.
  const auto folder = Folder::Open(folderPath);
  const std::error_code openError = folder ? std::error_code() : folder.error().system;
  if (folder) {
    WalkFolder(*folder, folderPath, buffer, *this, observer);
  } else {
    RecordUnreadable({folderPath, true, openError});
  }
  UpdateSummary([&](ScanSummary& summary) { summary.end = Scanning() == 1 ? ScanEnd::kFinished : ScanEnd::kStopped; });
  observer.OnWalkEnded(Summary());

  if (options_.writeLog) {
    const std::error_code error = folder ? WriteScanLog(*folder, *this) : openError;
    UpdateSummary([&](ScanSummary& summary) {
      summary.logWritten = !error;
      summary.logError = error;
    });
  }
  observer.OnScanEnded(Summary());
}

}  // namespace drevlin
