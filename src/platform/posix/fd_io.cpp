/*
 * Turns errno into an error code, writes whole buffers and closes system handles.
 */
#include "platform/posix/fd_io.h"
#include "platform/system_handle.h"

#include <unistd.h>

#include <cerrno>

namespace drevlin::posix {

std::error_code LastError() { return {errno, std::generic_category()}; }

std::error_code WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take less than it was given: after 4 of 10 bytes the next one starts at offset 4
    // with 6 left.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace drevlin::posix

namespace drevlin {

bool SystemHandle::Close() {
  // A handle that holds nothing counts as closed.
  if (!Valid()) return true;
  return ::close(static_cast<int>(Release())) == 0;
}

}  // namespace drevlin
