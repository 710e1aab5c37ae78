#include "platform/move_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace drevlin {

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

std::error_code RenameNoReplace(const std::string& source, const std::string& destination) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int error = errno;
  if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return {error, std::generic_category()};

  // The file system cannot rename without replacing: a hard link fails on
  // an existing name just as well.
  if (::link(source.c_str(), destination.c_str()) != 0) return LastError();
  if (::unlink(source.c_str()) != 0) {
    const auto unlinkError = LastError();
    ::unlink(destination.c_str());
    return unlinkError;
  }
  return {};
}

}  // namespace drevlin
