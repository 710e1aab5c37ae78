/*
 * Resolves a path with realpath(), which allocates the result itself when given a null buffer; the
 * unique_ptr passes it to free().
 */
#include "platform/resolved_path.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/posix/fd_io.h"

namespace drevlin {

Result<std::string> ResolvedPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return Error::System(posix::LastError(), Operation::kOpen, path);
  return std::string(resolved.get());
}

}  // namespace drevlin
