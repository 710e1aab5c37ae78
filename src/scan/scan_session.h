#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"
#include "rating/verdict.h"
#include "scan/allow_list.h"
#include "scan/finding_list.h"
#include "scan/scan_log.h"
#include "scan/scan_observer.h"
#include "scan/scan_options.h"
#include "scan/scan_sink.h"
#include "scan/scan_summary.h"

namespace drevlin {

class WorkBuffer;

// A finding kept from the list because its content is marked safe, and
// the entry of the allow-list that says so.
struct AllowedFinding {
  Finding finding;
  AllowEntry entry;
};

// One scan: its stop request, its counts, its ordered findings and how it
// ended. Nothing about it is global, so any number of scans can run side by
// side in one process without touching each other.
//
// It is the sink a walk (or anything else that rates files) reports to, on
// one thread at a time; each step it is fed is passed on to the observer it
// follows.
class ScanSession final : public ScanSink {
 public:
  explicit ScanSession(ScanOptions options = {});
  ScanSession(const ScanSession&) = delete;
  ScanSession& operator=(const ScanSession&) = delete;

  // Walks `folderPath` (which ends with the separator) with `buffer`, then
  // writes the log when the options ask for it. Runs on the scan's worker
  // thread and reports to `observer`; call it once.
  void Run(std::string folderPath, WorkBuffer& buffer, ScanObserver& observer);

  // Names the folder (ending with the separator) that what the session is
  // fed lies below, as Run does before it walks: for files fed with no walk
  // (those that land in a watched folder), so that a quarantine of their
  // findings reaches them through that folder as it does a walk's.
  void Begin(const std::string& folderPath);

  // Has `observer` told of every step the session is fed from now on (Run
  // does this itself). Call it before feeding, on the feeding thread.
  void Follow(ScanObserver& observer) { observer_ = &observer; }

  const ScanOptions& Options() const { return options_; }

  // Asks the walk to stop after the entry in hand. Any thread; a single
  // lock-free store, so a signal handler may call it too.
  void RequestStop() { scanning_.store(0); }
  // 1 while the walk may go on, 0 once a stop was requested. It stays 1 when
  // the walk ends by itself.
  std::uint8_t Scanning() const { return scanning_.load(); }

  // The number the next file rated gets: 1 at the start.
  std::int32_t ScannedCounter() const { return scannedCounter_.load(); }
  std::int32_t SuspiciousCount() const { return suspiciousCount_.load(); }

  // Runs `step` under the session's lock, so it cannot interleave with the
  // worker's adding a finding or the log's snapshot. Read and change
  // Findings() only inside it, or once the scan has ended. Not reentrant:
  // `step` calls nothing else of the session's that locks.
  void Exclusive(const std::function<void()>& step);
  FindingList& Findings() { return findings_; }
  const FindingList& Findings() const { return findings_; }
  // The findings kept from the list as marked safe, in the order met, when
  // the options keep them (else none); read like Findings().
  const std::vector<AllowedFinding>& Allowed() const { return allowed_; }

  // A copy of how the scan stands, taken under the summary's lock (so it may
  // be called inside Exclusive).
  ScanSummary Summary() const;

  // What the log is written from: the findings and counts in one piece,
  // taken as one step of the session.
  ScanLogSnapshot LogSnapshot();

  // ---- the sink ----
  bool GoingOn() const override { return Scanning() == 1; }
  void FileStarted(std::string_view path) override { observer_->OnFileStarted(path); }
  // Counts the finding and puts it in order, as one step (its row is -1
  // when the options keep no findings).
  void FileListed(EntryPath path, Verdict verdict, const FileIdentity& file) override;
  void FileAllowed(EntryPath path, Verdict verdict, const FileIdentity& file, const AllowEntry& entry) override;
  void ArchiveRead(const ArchiveTally& tally) override;
  void Excluded(std::string_view path, bool folder) override;
  void Unreadable(UnreadableEntry entry) override;
  // Counts one file rated and tells its number.
  void FileSettled() override { observer_->OnFileRated(scannedCounter_.fetch_add(1)); }
  void FolderWalked() override { observer_->OnFolderWalked(); }

 private:
  void UpdateSummary(const std::function<void(ScanSummary&)>& change);

  const ScanOptions options_;
  // Told of each step; a quiet one until the session is followed.
  ScanObserver quiet_;
  ScanObserver* observer_ = &quiet_;
  // The scan's three counters: the stop flag, the number of the next file,
  // and the findings made. Atomic: the stop comes from another thread, and
  // a front end reads the counts while the worker runs.
  std::atomic<std::uint8_t> scanning_{1};
  std::atomic<std::int32_t> scannedCounter_{1};
  std::atomic<std::int32_t> suspiciousCount_{0};

  // Two plain locks, never held the other way round: the findings' (taken
  // by Exclusive), and the summary's, which Summary() takes, also inside
  // an Exclusive step (the log's snapshot reads both as one).
  std::mutex mutex_;
  FindingList findings_;
  std::vector<AllowedFinding> allowed_;
  mutable std::mutex summaryMutex_;
  ScanSummary summary_;  // folder, end, what could not be read and the log's outcome
};

}  // namespace drevlin
