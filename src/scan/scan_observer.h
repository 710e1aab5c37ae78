#pragma once

#include <cstdint>
#include <string_view>

namespace drevlin {

struct AllowEntry;
struct Finding;
struct ScanSummary;

// How a front end follows one scan. The session and the walk call these on
// the scan's worker thread, in this order per file: OnFileStarted, then
// OnFindingAdded when the file is listed, then OnFileRated. A front end
// shows, paces or records what it likes; it holds no scan logic. A window
// posts what it is told to its own thread and returns: the scan never waits
// for a window to answer.
class ScanObserver {
 public:
  virtual ~ScanObserver() = default;

  // The walk is about to rate this file.
  virtual void OnFileStarted(std::string_view /*path*/) {}
  // A finding took its place at `row`; `suspiciousCount` is the scan's
  // count of findings with it. The finding is a copy the observer may keep.
  virtual void OnFindingAdded(const Finding& /*finding*/, int /*row*/, std::int32_t /*suspiciousCount*/) {}
  // A file rated as listed was kept from the list: its content is marked
  // safe as `entry` says.
  virtual void OnFindingAllowed(const Finding& /*finding*/, const AllowEntry& /*entry*/) {}
  // The file is rated; `number` is its number in the scan (1, 2, ...), the
  // scanned count to show.
  virtual void OnFileRated(std::int32_t /*number*/) {}
  // A subfolder has been walked.
  virtual void OnFolderWalked() {}

  // The walk is over, finished or stopped; the log is not yet written.
  virtual void OnWalkEnded(const ScanSummary& /*summary*/) {}
  // Everything is over, the log included.
  virtual void OnScanEnded(const ScanSummary& /*summary*/) {}
};

}  // namespace drevlin
