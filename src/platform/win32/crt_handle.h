#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/file_identity.h"
#include "platform/win32/unique_handle.h"

namespace drevlin::win32 {

// The shared headers keep a handle as a C runtime descriptor (int). Takes
// over `handle` as one; -1 (and the handle closed) on failure.
int AdoptAsDescriptor(UniqueHandle handle);
// The handle behind a descriptor made by AdoptAsDescriptor.
HANDLE HandleOf(int fd);
// Closes a descriptor made by AdoptAsDescriptor (and its handle).
void CloseDescriptor(int fd);

// What GetFileInformationByHandle tells; nullopt when it fails.
std::optional<BY_HANDLE_FILE_INFORMATION> InfoOf(HANDLE handle);
// Volume serial number, file index and size.
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info);

}  // namespace drevlin::win32
