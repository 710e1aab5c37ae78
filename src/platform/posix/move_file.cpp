#include "platform/move_file.h"

#include <fcntl.h>

#include "platform/posix/folder_native.h"

namespace drevlin {

// The same no-replace rename as between folder handles, relative to the
// working folder.
Status RenameNoReplace(const std::string& source, const std::string& destination) {
  const std::error_code error = posix::RenameAtNoReplace(AT_FDCWD, source, AT_FDCWD, destination);
  if (!error) return {};
  return Error::System(error, Operation::kMove, source);
}

}  // namespace drevlin
