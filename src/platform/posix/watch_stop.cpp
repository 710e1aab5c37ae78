#include "platform/watch_stop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "platform/posix/fd_io.h"

namespace drevlin {

Result<WatchStop> WatchStop::Make() {
  const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return Error::System(posix::LastError(), Operation::kCreate);
  return WatchStop(SystemHandle(fd));
}

void WatchStop::Request() const noexcept {
  // Never read back: the descriptor stays readable, so every later wait
  // sees the request too. A full counter (after 2^64 - 2 requests) still is.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(static_cast<int>(handle_.Get()), &one, sizeof one);
}

bool WatchStop::Requested() const {
  pollfd waiting{static_cast<int>(handle_.Get()), POLLIN, 0};
  return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0;
}

}  // namespace drevlin
