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
// Volume serial number, 64-bit file index and size: the folder identity the
// walk cuts loops by (IdentifyFolder answers in the same form).
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info);
// The identity of the open file `handle` (`info` is its information): the
// volume serial and 128-bit file ID of FILE_ID_INFO where the volume gives
// them (a ReFS or Dev Drive ID does not fit in 64 bits), else the pair above.
// Every file identity a move compares is made here, so the two forms never
// meet.
FileIdentity FileIdentityOf(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info);

// Whether the open entry (`info` is its information) is a name surrogate: a
// symbolic link, junction or mount point, which lead elsewhere. Any other
// reparse point (a cloud file, deduplication, CompactOS) is the file itself.
bool IsNameSurrogate(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info);

// Older SDK headers lack the cloud files' attribute bits.
#ifndef FILE_ATTRIBUTE_RECALL_ON_OPEN
#define FILE_ATTRIBUTE_RECALL_ON_OPEN 0x00040000
#endif
#ifndef FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS
#define FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS 0x00400000
#endif

// Attributes of a file whose data is not on this disk: reading it would
// fetch it (a cloud placeholder) or fail.
constexpr DWORD kDataNotLocal = FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS | FILE_ATTRIBUTE_RECALL_ON_OPEN |
                                FILE_ATTRIBUTE_OFFLINE;

}  // namespace drevlin::win32
