#include "platform/win32/file_info.h"

#include <cstring>

namespace drevlin::win32 {

std::optional<BY_HANDLE_FILE_INFORMATION> InfoOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return info;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

FileIdentity FileIdentityOf(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity identity = IdentityOf(info);
  FILE_ID_INFO id{};
  static constexpr FILE_ID_128 kNoId{};
  // A file system without 128-bit IDs fails the query or answers zero.
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) &&
      std::memcmp(&id.FileId, &kNoId, sizeof kNoId) != 0) {
    identity.device = id.VolumeSerialNumber;
    std::memcpy(&identity.inode, id.FileId.Identifier, sizeof identity.inode);
    std::memcpy(&identity.inodeHigh, id.FileId.Identifier + sizeof identity.inode, sizeof identity.inodeHigh);
  }
  return identity;
}

bool IsNameSurrogate(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info) {
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  // A reparse point whose tag cannot be read is taken for a link: never
  // followed is the safe side.
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return true;
  return IsReparseTagNameSurrogate(tag.ReparseTag);
}

}  // namespace drevlin::win32

namespace drevlin {

bool SystemHandle::Close() {
  if (!Valid()) return true;
  return ::CloseHandle(reinterpret_cast<HANDLE>(Release())) != 0;
}

}  // namespace drevlin
