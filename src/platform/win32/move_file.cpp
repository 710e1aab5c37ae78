#include "platform/move_file.h"

#include <windows.h>

#include "platform/win32/long_path.h"
#include "platform/win32/system_error.h"

namespace drevlin {

bool EntryExists(const std::string& path) {
  return ::GetFileAttributesW(win32::LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::error_code RenameNoReplace(const std::string& source, const std::string& destination) {
  if (::MoveFileExW(win32::LongPath(source).c_str(), win32::LongPath(destination).c_str(), MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  return win32::LastErrorCode();
}

std::error_code MoveNoReplace(const std::string& source, const std::string& destination) {
  const std::wstring from = win32::LongPath(source);
  const std::wstring to = win32::LongPath(destination);
  // Never MOVEFILE_REPLACE_EXISTING: a taken name fails with ERROR_ALREADY_EXISTS.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    return win32::LastErrorCode();
  }
  // Across volumes the system copies and then deletes, and reports success
  // even when the delete failed. A move that did not happen must not leave
  // the file in two places: the copy goes again and the move fails.
  if (::GetFileAttributesW(from.c_str()) != INVALID_FILE_ATTRIBUTES) {
    ::DeleteFileW(to.c_str());
    return std::make_error_code(std::errc::permission_denied);
  }
  return {};
}

}  // namespace drevlin
