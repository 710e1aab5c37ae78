#pragma once

#include <windows.h>

#include <string>
#include <system_error>

#include "platform/error.h"

namespace drevlin::win32 {

// A Windows error as the core compares it: the conditions the core tests
// (an existing name, another volume, a missing file, no access) in the
// generic category, everything else as the system's own code.
std::error_code ErrorCodeOf(DWORD error);
inline std::error_code LastErrorCode() { return ErrorCodeOf(::GetLastError()); }

// The same as an Error of `operation` on `path`, for what reports to the
// front ends: a shell call's HRESULT the Windows error it wraps, where it
// wraps one.
Error ErrorOfHresult(HRESULT result, Operation operation = Operation::kNone, std::string path = {});

}  // namespace drevlin::win32
