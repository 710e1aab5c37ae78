#include "platform/descriptor_limit.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>

namespace drevlin {

namespace {

// Far more than a walk ever holds: a limit above it needs no counting.
constexpr std::size_t kPlenty = 1 << 16;

// The descriptors open now, by the entries of /proc/self/fd (less the one
// listing it); nullopt-like 0 when that cannot be read.
std::size_t OpenDescriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return 0;
  std::size_t count = 0;
  while (const dirent* d = ::readdir(dir)) {
    if (d->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count == 0 ? 0 : count - 1;
}

}  // namespace

std::size_t FreeDescriptors() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kPlenty) {
    return kPlenty;
  }
  const auto soft = static_cast<std::size_t>(limit.rlim_cur);
  // Without /proc, the three standard streams are taken as what is open.
  const std::size_t open = std::max<std::size_t>(OpenDescriptors(), 3);
  return soft > open ? soft - open : 0;
}

}  // namespace drevlin
