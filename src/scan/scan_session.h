#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/error_code.h"
#include "platform/file_identity.h"
#include "platform/folder.h"
#include "rating/verdict.h"
#include "scan/finding_list.h"

namespace drevlin {

class ScanObserver;
class WorkBuffer;

struct ScanOptions {
  // The window writes tolbrin.log after every scan; the terminal scan only
  // when asked to.
  bool writeLog = true;
  // Folders the walk never enters, by identity, wherever they sit in the
  // tree (the quarantine folder).
  std::vector<FolderId> skipFolders;
  // Whether links may lead onto other file systems and the walk may enter
  // the kernel's virtual file systems (proc, sysfs, devtmpfs, ...). Without
  // it the walk stays on the file systems of the scanned tree: a link to a
  // folder is followed only within the file system it sits on, and a file
  // system mounted inside the tree is entered, unless it is a kernel one,
  // only where no link led on the way down from the scanned folder.
  bool crossFileSystems = false;
  // How many threads rate files while the walk goes on; 1 rates in the
  // walk's own thread. The outcome is the same for any number.
  int jobs = 1;
  // Whether findings are kept in the list. Without, each is only counted and
  // reported to the observer, so a scan's memory does not grow with them.
  bool keepFindings = true;
};

// An entry the walk could not read, and why: a file that could not be
// opened, a folder that could not be opened or listed to its end (its
// path ends with the separator).
// A quarantine folder the walk met is noted here too (its error
// ErrorKind::kQuarantineFolder): skipped by design, not unreadable.
struct UnreadableEntry {
  std::string path;
  bool folder = false;
  std::error_code error;

  bool Skipped() const { return error == make_error_code(ErrorKind::kQuarantineFolder); }
};

enum class ScanEnd : std::uint8_t { kNotRun, kRunning, kFinished, kStopped };

// How a scan stands or ended.
struct ScanSummary {
  std::string folder;            // as walked: it ends with the separator
  // `folder` as the system resolved it when the scan started (links
  // followed); empty when it could not be. The folder the user named is
  // trusted as it was then: the quarantine follows no link below it.
  std::string resolvedFolder;
  ScanEnd end = ScanEnd::kNotRun;
  std::int32_t scanned = 0;      // files rated: the number the scanned count ends at
  std::int32_t suspicious = 0;   // findings made
  bool logWritten = false;
  std::error_code logError;      // why the log could not be written; no error otherwise
  // What the walk could not read, in the order met: a scan with any is
  // incomplete. The quarantine folders it skipped are listed among them.
  std::vector<UnreadableEntry> unreadable;

  // Files and folders that could not be read, and quarantine folders skipped.
  int UnreadableFiles() const;
  int UnreadableFolders() const;
  int SkippedFolders() const;
};

// One scan: its stop request, its counts, its ordered findings and how it
// ended. Nothing about it is global, so any number of scans can run side by
// side in one process without touching each other.
class ScanSession {
 public:
  explicit ScanSession(ScanOptions options = {});
  ScanSession(const ScanSession&) = delete;
  ScanSession& operator=(const ScanSession&) = delete;

  // Walks `folderPath` (which ends with the separator) with `buffer`, then
  // writes the log when the options ask for it. Runs on the scan's worker
  // thread and reports to `observer`; call it once.
  void Run(std::string folderPath, WorkBuffer& buffer, ScanObserver& observer);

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

  // A copy of how the scan stands, taken under the summary's lock (so it may
  // be called inside Exclusive).
  ScanSummary Summary() const;

  // ---- for the walk ----
  // Lists a rated file: counts it and puts it in order, as one step (its
  // row is -1 when the options keep no findings).
  void AddFinding(EntryPath path, Verdict verdict, ScanObserver& observer,
                  const FileIdentity& file = {});
  const ScanOptions& Options() const { return options_; }
  // Counts one file rated; returns its number.
  std::int32_t CountFileRated() { return scannedCounter_.fetch_add(1); }
  // Notes an entry that could not be read.
  void RecordUnreadable(UnreadableEntry entry);

 private:
  void UpdateSummary(const std::function<void(ScanSummary&)>& change);

  const ScanOptions options_;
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
  mutable std::mutex summaryMutex_;
  ScanSummary summary_;  // folder, end, what could not be read and the log's outcome
};

}  // namespace drevlin
