#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class QEvent;

namespace drevlin {

// Runs steps, asked for from any thread, on the thread that owns this
// object, and makes the asking thread wait until its step is done. The
// hand-over goes through a standard mutex and condition variable, which
// ThreadSanitizer understands; only a data-less event wakes the owning
// thread. (Qt's blocking queued call hands the step over through locks of
// its own that ThreadSanitizer cannot see, so every call looked like a race.)
class ThreadHandoff : public QObject {
 public:
  explicit ThreadHandoff(QObject* parent = nullptr) : QObject(parent) {}

  // Runs `step` on the owning thread (in place when called there) and
  // returns once it is done.
  void Run(const std::function<void()>& step);

 protected:
  bool event(QEvent* e) override;

 private:
  struct Call {
    const std::function<void()>* step;
    bool done = false;
  };

  std::mutex mutex_;
  std::condition_variable done_;
  std::deque<Call*> calls_;
};

}  // namespace drevlin
