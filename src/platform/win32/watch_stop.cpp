/*
 * Carries a stop request in a Windows event that starts unset; Request sets it, and nothing here
 * resets it.
 */
#include "platform/watch_stop.h"

#include <windows.h>

#include <cstdint>

#include "platform/win32/file_info.h"
#include "platform/win32/system_error.h"

namespace drevlin {

Result<WatchStop> WatchStop::Make() {
  // Manual reset: once set, every later wait sees it.
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) return Error::System(win32::LastErrorCode(), Operation::kCreate);
  return WatchStop(SystemHandle(reinterpret_cast<std::intptr_t>(event)));
}

void WatchStop::Request() const noexcept { ::SetEvent(win32::Raw(handle_)); }

bool WatchStop::Requested() const {
  // A zero timeout makes this a poll that returns at once, and with manual reset the wait does not
  // use up the signal.
  return ::WaitForSingleObject(win32::Raw(handle_), 0) == WAIT_OBJECT_0;
}

}  // namespace drevlin
