#pragma once

#include <QObject>
#include <functional>
#include <mutex>

class QEvent;

namespace drevlin {

// Wakes the thread that owns this object from any thread: Wake() posts a
// data-less event and returns at once; the owning thread then runs
// `onWake`. What the wake is about travels apart, through the caller's own
// locked queue. (Qt hands a posted event over through locks ThreadSanitizer
// cannot see, so the event is made under a standard mutex that the owning
// thread takes before it reads the event.)
class WindowWake : public QObject {
 public:
  explicit WindowWake(std::function<void()> onWake, QObject* parent = nullptr)
      : QObject(parent), onWake_(std::move(onWake)) {}

  void Wake();

 protected:
  bool event(QEvent* e) override;

 private:
  const std::function<void()> onWake_;
  std::mutex mutex_;
};

}  // namespace drevlin
