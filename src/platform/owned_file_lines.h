#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/folder.h"
#include "platform/owner_check.h"

namespace drevlin {

// One line of a file read by ReadOwnedFileLines.
struct FileLine {
  int number = 0;         // from 1
  std::string_view text;  // without its '\n' (a '\r' before it stays); empty when too long
  bool tooLong = false;   // longer than the limit asked for: passed over unread
};

// Reads the file `name` of `folder` (`path` is its whole path, for errors)
// a piece at a time, telling `each` every line; memory stays bounded by
// `maxLine` however long its lines are. A last line without its '\n' counts
// too. False when there is no such entry. Refused, never read through: a
// symbolic link (kListIsLink), a file with other hard links (kListHasLinks:
// another name for it may be changed from wherever that lies), one another
// user owns or others may write to (kListOwnedByOther, kListOpenToOthers;
// `refused` is told who owns it) and anything but a regular file
// (kListNotAFile).
Result<bool> ReadOwnedFileLines(const Folder& folder, std::string_view name, const std::string& path,
                                std::size_t maxLine, const std::function<void(const FileLine&)>& each,
                                RefusedOwner* refused = nullptr);

}  // namespace drevlin
