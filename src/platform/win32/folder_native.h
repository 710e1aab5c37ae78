#pragma once

#include <windows.h>

#include <string>

#include "platform/folder.h"
#include "platform/system_handle.h"
#include "platform/win32/file_info.h"

namespace drevlin {

// Windows opens nothing relative to a handle: the folder's `\\?\` path,
// ending in '\', reaches its entries, and the handle keeps the folder (as
// held) from being renamed while it is.
struct Folder::Native {
  SystemHandle handle;
  std::wstring path;
  Hold hold = Hold::kShared;
  // A folder handle takes no byte-range lock: Lock() locks a file in the
  // folder instead, held open here until the folder closes.
  mutable SystemHandle lock;
};

namespace win32 {

// The `\\?\` path, ending in '\', of an open folder.
inline const std::wstring& PathOf(const Folder& folder) { return folder.Handle().path; }
inline HANDLE Raw(const Folder& folder) { return Raw(folder.Handle().handle); }

}  // namespace win32

}  // namespace drevlin
