#pragma once

#include <string>
#include <string_view>

namespace drevlin::win32 {

// The `\\?\` form of a UTF-8 path, for the wide file API: no MAX_PATH limit,
// and a name ending in '.' or ' ', or a device name such as AUX, reaches the
// very file that has it. '/' is taken as '\' and repeated separators are
// merged; a relative path is joined to the current folder (or to the
// drive's), and "." and ".." parts are resolved on the text, as the system
// does, with every other name kept exactly.
std::wstring LongPath(std::string_view utf8);

// `path` made absolute the same way, in its ordinary form (no `\\?\`):
// what a user's relative path names, to show.
std::wstring AbsolutePath(std::wstring_view path);

}  // namespace drevlin::win32
