#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "scan/finding_list.h"
#include "scan/scan_session.h"

namespace drevlin {

class Dialog;

// Starts and stops scans and quarantines for one dialog: the Start, Stop
// and Quarantine buttons' handlers and the row menu's 标记为安全, shared by
// every window. Each scan uses the user's lists (allowed.txt, excluded.txt),
// read anew when it starts; what they held that could not be used is said
// after the scan, first in the box that says what could not be read. The
// handlers and DrainEvents run on the dialog's own thread. Scans and
// quarantines run one at a time, in the order pressed, on one worker that
// lives as long as the dialog; the worker posts what happens and the window
// applies it on its thread (DrainEvents), so neither ever waits for the
// other to answer.
class ScanControl {
 public:
  explicit ScanControl(Dialog& dialog, ScanOptions options = {});
  // Stops what runs and waits for the worker (which never needs the
  // window, so any thread may wait).
  ~ScanControl();
  ScanControl(const ScanControl&) = delete;
  ScanControl& operator=(const ScanControl&) = delete;

  // The Start button's handler.
  void OnStartScan();
  // The Stop button's handler: stops the scan, or the quarantine (and its
  // wait for another Drevlin), without waiting for the worker.
  void OnStopScan();
  // The Quarantine button's handler: moves the files of the ticked rows on
  // the worker; the buttons show it running until it has ended, and the
  // ticks stay as they are (Shown().TicksFrozen()) until it has ended too.
  void OnQuarantine();

  // 标记为安全 of the row menu: marks the content of the files of the shown
  // list's `rows` safe, on the worker (hashing reads them), dated today
  // with no note (MarkFindingsSafe); the rows of the files marked then
  // leave the list, and the status line says how many were marked, a box
  // which were not and why. Only while nothing runs (CanMarkSafe).
  void OnMarkSafe(std::span<const int> rows);
  // Whether 标记为安全 can be used now: no scan, quarantine or marking runs.
  bool CanMarkSafe() const { return !WorkerRunning(); }

  // A folder was chosen (选择): it goes into the folder field. Another folder
  // than the one there clears the list, its counts and the status line,
  // which belong to the folder before; while a scan or quarantine runs they
  // stay its own.
  void OnFolderChosen(std::string_view folder);
  // Calls `ended` on the window's thread each time a quarantine has ended,
  // before its outcome is said: an open 隔离区 view reads anew.
  void OnQuarantineEnded(std::function<void()> ended);

  // Applies what the worker posted, in order. The window calls it when woken
  // (Dialog::Wake); calling it more often does no harm.
  void DrainEvents();

  // The findings the dialog lists: the window's own copy of the shown
  // scan's, changed only by DrainEvents and the user's ticks. A view follows
  // it through its observer.
  FindingList& Shown();

  // True while the worker has a scan or quarantine in hand or waiting, or
  // the window has not yet applied all it posted.
  bool WorkerRunning() const;
  // Waits for the worker, then applies what it posted.
  void WaitForWorker();
  // Stops whatever runs, drops what has not begun, and waits for the
  // worker: the dialog is closing. What it posted is dropped unapplied.
  void StopAndWait();

  // The scan the dialog shows (running or ended); null before the first.
  std::shared_ptr<ScanSession> Session() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace drevlin
