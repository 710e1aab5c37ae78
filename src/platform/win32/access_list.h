#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/folder.h"

namespace drevlin::win32 {

// A security descriptor made here, freed with LocalFree when it goes.
struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};
using SecurityDescriptor = std::unique_ptr<void, LocalFreeDeleter>;

// Windows has no permission bits: a POSIX mode with no bits for the group
// and others (0700, 0600) asks for a private entry. This is its access
// list: protected (nothing inherited), the user alone (for a folder also the
// system, with both handed down to what it holds). The user may execute
// only where `mode` has 0100 (a folder's 0700 lets it be listed). nullptr
// for any other mode: the entry takes what its folder hands down.
SecurityDescriptor PrivateSecurity(std::uint32_t mode, bool folder);

// The open entry's access list as SDDL text ("D:..."), empty when it
// cannot be read.
std::string AccessListOf(HANDLE handle);
// Writes the access list `sddl` (as AccessListOf gave it) onto the open
// entry as it was, inherited entries and protection included; an empty
// text (or one that does not parse) leaves the entry with what its folder
// hands down.
std::error_code SetAccessList(HANDLE handle, const std::string& sddl);
// Gives the open entry the private access list of `mode`.
std::error_code SetPrivate(HANDLE handle, std::uint32_t mode, bool folder);

// Who owns the open entry: the caller when its owner is the process's user
// or the owner the process gives what it makes (an elevated administrator's
// files belong to the Administrators group); and whether its access list
// lets anyone but the owner, the system, the administrators and the
// creator write, delete or re-protect it (no list at all lets everyone).
Ownership OwnershipOfHandle(HANDLE handle, std::error_code& error);

}  // namespace drevlin::win32
