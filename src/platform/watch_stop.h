#pragma once

#include <utility>

#include "platform/error.h"
#include "platform/system_handle.h"

namespace drevlin {

// A stop request a waiting watch sleeps on beside its changes, so that an
// idle watch wakes for nothing else and still ends at once when asked.
// Request() may be made from any thread and from a signal handler (on POSIX
// it is one write to an event descriptor); once made it stays made.
class WatchStop {
 public:
  static Result<WatchStop> Make();

  WatchStop(WatchStop&&) noexcept = default;
  WatchStop& operator=(WatchStop&&) noexcept = default;

  void Request() const noexcept;
  bool Requested() const;
  // What each system's wait sleeps on: an event descriptor, or a manual-reset
  // event on Windows.
  const SystemHandle& Handle() const { return handle_; }

 private:
  explicit WatchStop(SystemHandle handle) : handle_(std::move(handle)) {}
  SystemHandle handle_;
};

}  // namespace drevlin
