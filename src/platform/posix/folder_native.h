#pragma once

#include <sys/stat.h>

#include <string_view>
#include <system_error>

#include "platform/folder.h"
#include "platform/system_handle.h"

namespace drevlin {

// A folder on POSIX is its descriptor: every entry is reached relative to it.
struct Folder::Native {
  SystemHandle handle;
  int Fd() const { return static_cast<int>(handle.Get()); }
};

namespace posix {

inline int FdOf(const Folder& folder) { return folder.Handle().Fd(); }
inline int FdOf(const SystemHandle& handle) { return static_cast<int>(handle.Get()); }

inline EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

// Renames `name` in folder `from` to `toName` in folder `to`, failing with
// EEXIST rather than replacing anything; where the file system cannot
// rename without replacing, a hard link and an unlink do the same.
std::error_code RenameAtNoReplace(int from, std::string_view name, int to, std::string_view toName);

}  // namespace posix

}  // namespace drevlin
