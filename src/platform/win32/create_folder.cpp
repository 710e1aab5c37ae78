/*
 * Makes a single folder and counts one already there as success; a file holding that name is still
 * an error.
 */
#include "platform/create_folder.h"

#include <windows.h>

#include "platform/win32/long_path.h"
#include "platform/win32/system_error.h"

namespace drevlin {

Status CreateFolder(const std::string& path, std::uint32_t /*mode*/) {
  const std::wstring wide = win32::LongPath(path);
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return {};
  // Taken before GetFileAttributesW, which can overwrite the thread's last error.
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {};
  }
  return Error::System(win32::ErrorCodeOf(error), Operation::kCreate, path);
}

}  // namespace drevlin
