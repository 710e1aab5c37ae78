#include "platform/attributes.h"

#include <windows.h>

#include "platform/folder.h"
#include "platform/win32/folder_native.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"

namespace drevlin {

// The entry's real attribute word (a link's own, since the query does not
// follow it); INVALID_FILE_ATTRIBUTES, every bit set, when it fails.
std::uint32_t QueryAttributes(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(win32::LongPath(path).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? kAttrQueryFailed : static_cast<std::uint32_t>(attributes);
}

std::uint32_t QueryAttributesIn(const Folder& folder, const std::string& name) {
  const DWORD attributes = ::GetFileAttributesW((win32::PathOf(folder) + win32::ToWide(name)).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? kAttrQueryFailed : static_cast<std::uint32_t>(attributes);
}

}  // namespace drevlin
