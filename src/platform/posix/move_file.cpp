#include "platform/move_file.h"

#include <fcntl.h>

#include "platform/posix/folder_native.h"

namespace drevlin {

// The same no-replace rename as between folder handles, relative to the
// working folder.
std::error_code RenameNoReplace(const std::string& source, const std::string& destination) {
  return posix::RenameAtNoReplace(AT_FDCWD, source, AT_FDCWD, destination);
}

}  // namespace drevlin
