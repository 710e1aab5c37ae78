/*
 * Turns a path into the system's final name for what it leads to, by way of an open handle, so a
 * path that does not exist is an error.
 */
#include "platform/resolved_path.h"

#include <windows.h>

#include "platform/win32/long_path.h"
#include "platform/win32/system_error.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace drevlin {

Result<std::string> ResolvedPath(const std::string& path) {
  // Opened following every reparse point on the way; the system then names
  // the folder it reached.
  win32::UniqueHandle folder(::CreateFileW(win32::LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.Valid()) return Error::System(win32::LastErrorCode(), Operation::kOpen, path);
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(folder.Get(), name.data(), static_cast<DWORD>(name.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return Error::System(win32::LastErrorCode(), Operation::kOpen, path);
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    // Too small: `length` counts the terminator here, but not on success. A 300-character name
    // gives 301, then fits in 302 and returns 300.
    name.resize(length + 1);
  }
  // "\\?\C:\x" -> "C:\x", "\\?\UNC\server\share" -> "\\server\share".
  if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    // Tested before the shorter prefix, which these names also start with: that branch would leave
    // "UNC\server\share", a relative path.
    name.replace(0, 8, L"\\\\");
  } else if (name.rfind(L"\\\\?\\", 0) == 0) {
    name.erase(0, 4);
  }
  return win32::FromWide(name);
}

}  // namespace drevlin
