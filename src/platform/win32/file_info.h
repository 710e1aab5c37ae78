#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/file_identity.h"
#include "platform/system_handle.h"
#include "platform/win32/unique_handle.h"

namespace drevlin::win32 {

// The HANDLE a SystemHandle holds.
inline HANDLE Raw(const SystemHandle& handle) { return reinterpret_cast<HANDLE>(handle.Get()); }
// `handle`, now held as a SystemHandle.
inline SystemHandle Own(UniqueHandle handle) { return SystemHandle(reinterpret_cast<std::intptr_t>(handle.Release())); }

// What GetFileInformationByHandle tells; nullopt when it fails.
std::optional<BY_HANDLE_FILE_INFORMATION> InfoOf(HANDLE handle);
// Volume serial number, 64-bit file index and size.
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info);
// The identity of the open file or folder `handle` (`info` is its
// information): the volume serial and 128-bit file ID of FILE_ID_INFO where
// the volume gives them (a ReFS or Dev Drive ID does not fit in 64 bits),
// else the pair above. Every identity compared (a move's file, the walk's
// folders) is made here, so the two forms never meet.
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
