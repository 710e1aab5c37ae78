/*
 * Passes ownership of a Windows handle to a C runtime descriptor, and builds file identities from
 * handle information.
 */
#include "platform/win32/crt_handle.h"

#include <fcntl.h>
#include <io.h>

namespace drevlin::win32 {

int AdoptAsDescriptor(UniqueHandle handle) {
  if (!handle.Valid()) return -1;
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.Get()), _O_RDONLY | _O_BINARY);
  // The descriptor owns the handle now; releasing it earlier would leak it when _open_osfhandle
  // fails.
  if (fd >= 0) handle.Release();
  return fd;
}

HANDLE HandleOf(int fd) { return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

void CloseDescriptor(int fd) {
  if (fd >= 0) ::_close(fd);
}

std::optional<BY_HANDLE_FILE_INFORMATION> InfoOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return info;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  // Index and size each join two 32-bit halves: high 1 and low 2 give 0x100000002.
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

}  // namespace drevlin::win32
