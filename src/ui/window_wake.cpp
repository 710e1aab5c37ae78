/*
 * Queues one event per Wake() without merging, so three quick wakes run the callback three times.
 */
#include "ui/window_wake.h"

#include <QCoreApplication>
#include <QEvent>

namespace drevlin {

namespace {
const QEvent::Type kWake = static_cast<QEvent::Type>(QEvent::registerEventType());
}  // namespace

void WindowWake::Wake() {
  QEvent* wake = nullptr;
  {
    std::lock_guard lock(mutex_);
    wake = new QEvent(kWake);
  }
  QCoreApplication::postEvent(this, wake);
}

bool WindowWake::event(QEvent* e) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    wake = e->type() == kWake;
  }
  if (!wake) return QObject::event(e);
  // Runs with the mutex released, so the callback may call Wake() itself.
  onWake_();
  return true;
}

}  // namespace drevlin
