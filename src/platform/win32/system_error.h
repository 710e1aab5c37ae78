#pragma once

#include <windows.h>

#include <system_error>

namespace drevlin::win32 {

// A Windows error as the core compares it: the conditions the core tests
// (an existing name, another volume, a missing file, no access) in the
// generic category, everything else as the system's own code.
std::error_code ErrorCodeOf(DWORD error);
inline std::error_code LastErrorCode() { return ErrorCodeOf(::GetLastError()); }

}  // namespace drevlin::win32
