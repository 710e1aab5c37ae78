/*
 * Carries events from the worker to the window through one deque guarded by `mutex_`. A post wakes
 * the window only when it finds the deque empty.
 */
#include "dialog/window_events.h"

namespace drevlin {

void WindowEventQueue::Post(WindowEvent event) {
  std::vector<WindowEvent> one;
  one.push_back(std::move(event));
  Post(std::move(one));
}

void WindowEventQueue::Post(std::vector<WindowEvent> events) {
  if (events.empty()) return;
  bool wasEmpty = false;
  {
    std::lock_guard lock(mutex_);
    // Must be read before the events go in. Later posts rely on that one wake, so the window has
    // to take everything when it comes.
    wasEmpty = events_.empty();
    for (WindowEvent& event : events) events_.push_back(std::move(event));
  }
  // Outside the lock: waking may take the window system's own locks.
  if (wasEmpty && wake_) wake_();
}

std::deque<WindowEvent> WindowEventQueue::TakeAll() {
  std::deque<WindowEvent> taken;
  std::lock_guard lock(mutex_);
  taken.swap(events_);
  return taken;
}

bool WindowEventQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return events_.empty();
}

}  // namespace drevlin
