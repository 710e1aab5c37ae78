#pragma once

#include <string>
#include <string_view>

namespace drevlin::win32 {

// The `\\?\` form of a UTF-8 path, for the wide file API: no MAX_PATH limit,
// and a name ending in '.' or ' ' reaches the very file that has it. '/' is
// taken as '\' and repeated separators are merged; a relative path or one
// with "." or ".." parts is made absolute first (that step alone trims such
// names, as the system does for any relative path).
std::wstring LongPath(std::string_view utf8);

}  // namespace drevlin::win32
