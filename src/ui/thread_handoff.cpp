#include "ui/thread_handoff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace drevlin {

namespace {
const QEvent::Type kRunCalls = static_cast<QEvent::Type>(QEvent::registerEventType());
}  // namespace

void ThreadHandoff::Run(const std::function<void()>& step) {
  if (QThread::currentThread() == thread()) {
    step();
    return;
  }
  Call call{&step};
  QEvent* wake = nullptr;
  {
    // Made under the lock, which the owning thread takes before it reads the
    // event: so the event's making is seen to come first.
    std::lock_guard lock(mutex_);
    wake = new QEvent(kRunCalls);
    calls_.push_back(&call);
  }
  QCoreApplication::postEvent(this, wake);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return call.done; });
}

bool ThreadHandoff::event(QEvent* e) {
  bool run = false;
  {
    std::lock_guard lock(mutex_);
    run = e->type() == kRunCalls;
  }
  if (!run) return QObject::event(e);
  for (;;) {
    Call* call = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (calls_.empty()) break;
      call = calls_.front();
      calls_.pop_front();
    }
    (*call->step)();
    {
      std::lock_guard lock(mutex_);
      call->done = true;
    }
    done_.notify_all();
  }
  return true;
}

}  // namespace drevlin
