#include "platform/move_file.h"

#include <fcntl.h>

#include "platform/folder_temp_file.h"

namespace drevlin {

// The same no-replace rename as between folder handles, relative to the
// working folder.
std::error_code RenameNoReplace(const std::string& source, const std::string& destination) {
  return RenameAtNoReplace(AT_FDCWD, source, AT_FDCWD, destination);
}

}  // namespace drevlin
