#pragma once

#include <cstdint>
#include <memory>

#include "scan/scan_session.h"

namespace drevlin {

class Dialog;

// Starts and stops scans for one dialog: the Start and Stop buttons'
// handlers, shared by every window. The handlers run on the dialog's own
// thread; each start makes a new scan session, shows it in the dialog and
// runs it on one worker thread; only one worker runs at a time.
class ScanControl {
 public:
  explicit ScanControl(Dialog& dialog, ScanOptions options = {});
  // Requests a stop and waits for the worker. Call it only once
  // WorkerRunning() is false, or where the dialog's operations do not need
  // the calling thread (otherwise the worker's synchronous calls deadlock).
  ~ScanControl();
  ScanControl(const ScanControl&) = delete;
  ScanControl& operator=(const ScanControl&) = delete;

  // The Start button's handler.
  void OnStartScan();
  // The Stop button's handler: does not wait for the worker.
  void OnStopScan();

  // True while a worker, or a start waiting for the previous worker, has not
  // finished (its log included).
  bool WorkerRunning() const;
  // Waits for the worker; same caution as the destructor.
  void WaitForWorker();

  // The scan the dialog shows (running or ended); null before the first.
  std::shared_ptr<ScanSession> Session() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace drevlin
