#include "platform/win32/folder_identity.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"

namespace drevlin::win32 {

std::optional<FolderId> IdentifyFolderAt(const std::wstring& longPath) {
  // No access beyond the attributes is asked for, so a folder open in any
  // other program still answers; backup semantics is what opens a folder.
  UniqueHandle folder(::CreateFileW(longPath.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.Valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(folder.Get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::nullopt;
  }
  return FolderId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace drevlin::win32
