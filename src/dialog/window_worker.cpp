/*
 * Runs queued steps one after another on a single thread, started by the first Post. `mutex_`
 * guards the queue and both flags, and `changed_` serves the thread waiting for work as well as
 * callers waiting for idleness, which is why it is notified with notify_all.
 */
#include "dialog/window_worker.h"

#include <system_error>

namespace drevlin {

WindowWorker::~WindowWorker() {
  {
    std::lock_guard lock(mutex_);
    steps_.clear();
    quit_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

Status WindowWorker::Post(std::function<void()> step) {
  std::lock_guard lock(mutex_);
  if (!thread_.joinable()) {
    try {
      // The new thread blocks on `mutex_` until this Post has queued its step.
      thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error& failed) {
      return Error::System(failed.code());
    }
  }
  steps_.push_back(std::move(step));
  changed_.notify_all();
  return {};
}

bool WindowWorker::Busy() const {
  std::lock_guard lock(mutex_);
  return inHand_ || !steps_.empty();
}

void WindowWorker::DropWaiting() {
  std::lock_guard lock(mutex_);
  steps_.clear();
  changed_.notify_all();
}

void WindowWorker::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  // A step must not call this: `inHand_` stays true while it runs, so the wait would never end.
  changed_.wait(lock, [&] { return !inHand_ && steps_.empty(); });
}

void WindowWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return quit_ || !steps_.empty(); });
    if (steps_.empty()) return;  // quit
    std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    inHand_ = true;
    // Unlocked while the step runs, so Post and Busy do not block on a long scan.
    lock.unlock();
    step();
    step = nullptr;  // what it holds goes on this thread, before it counts as done
    lock.lock();
    inHand_ = false;
    changed_.notify_all();
  }
}

}  // namespace drevlin
