#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/owner_check.h"
#include "scan/allow_list.h"
#include "scan/exclusions.h"
#include "scan/list_line.h"

namespace drevlin {

// Which of the user's lists a fault is about.
enum class UserList : std::uint8_t {
  kAllowed,   // allowed.txt
  kExcluded,  // excluded.txt
  kBoth,      // the configuration folder that holds them
};

// A list that is not used, and why: refused for its owner or mode (a link,
// other hard links), or unreadable. A scan goes on without it, which only
// ever shows more.
struct UserListFault {
  UserList list = UserList::kBoth;
  Error error;
  RefusedOwner refused;  // who owns a list or folder refused for its owner or mode
};

// What loading the lists found to say: lists not used, and lines skipped
// (the rest of their list counts).
struct UserListNotes {
  std::vector<UserListFault> faults;
  std::vector<SkippedLine> skipped;

  bool Empty() const { return faults.empty() && skipped.empty(); }
};

// The user's lists as a scan uses them: null for a list that is missing,
// empty or not used (so nothing is hashed or matched for it).
struct UserLists {
  std::shared_ptr<const AllowList> allowed;
  std::shared_ptr<const Exclusions> exclusions;
  UserListNotes notes;
};

// Reads allowed.txt and excluded.txt from the user's configuration folder,
// which is opened once and never made: no folder, or no list in it, is no
// list and nothing to say. Each list is read through the owner and link
// checks of ReadAllowList and ReadExclusions; one that fails them is left
// out and named in the notes, as is the folder when it fails them itself.
UserLists LoadUserLists();

}  // namespace drevlin
