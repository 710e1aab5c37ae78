/*
 * Renames by the long form of both paths; with no replace or copy flag, an existing destination or
 * another volume is an error naming `source`.
 */
#include "platform/move_file.h"

#include <windows.h>

#include "platform/win32/long_path.h"
#include "platform/win32/system_error.h"

namespace drevlin {

Status RenameNoReplace(const std::string& source, const std::string& destination) {
  if (::MoveFileExW(win32::LongPath(source).c_str(), win32::LongPath(destination).c_str(), MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  return Error::System(win32::LastErrorCode(), Operation::kMove, source);
}

}  // namespace drevlin
