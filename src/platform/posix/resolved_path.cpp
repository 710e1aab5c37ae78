#include "platform/resolved_path.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/posix/fd_io.h"

namespace drevlin {

std::string ResolvedPath(const std::string& path, std::error_code& error) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) {
    error = posix::LastError();
    return {};
  }
  error.clear();
  return resolved.get();
}

}  // namespace drevlin
