#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/error.h"

namespace drevlin {

// One window's worker: a thread that lives as long as the window and runs
// the steps it is given (a scan, a quarantine) one at a time, in the order
// given. A step never waits for the window, so the window may wait for it.
class WindowWorker {
 public:
  WindowWorker() = default;
  // Drops the steps not yet begun and waits for the one in hand.
  ~WindowWorker();
  WindowWorker(const WindowWorker&) = delete;
  WindowWorker& operator=(const WindowWorker&) = delete;

  // Queues `step`; the thread starts with the first. Fails when no thread
  // could be started (the step is dropped).
  Status Post(std::function<void()> step);
  // True while a step is in hand or waiting.
  bool Busy() const;
  // Drops the steps not yet begun.
  void DropWaiting();
  // Returns once no step is in hand or waiting.
  void WaitUntilIdle();

 private:
  void Loop();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> steps_;
  bool inHand_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace drevlin
