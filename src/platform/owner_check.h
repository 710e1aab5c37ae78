#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/folder.h"

namespace drevlin {

// Who owns a folder or file refused for its owner or mode
// (ErrorKind::kOwnedByOther, kOpenToOthers, kListOwnedByOther,
// kListOpenToOthers): what the user needs to put it right.
struct RefusedOwner {
  std::string owner;
  std::uint32_t mode = 0;  // 0 when unknown
};

// The kinds a refusal is said with: each place says what another's hand
// on it would steer.
struct RefusalKinds {
  ErrorKind ownedByOther;
  ErrorKind openToOthers;
};
// The quarantine's folder and manifest: where a restore puts files.
inline constexpr RefusalKinds kQuarantineRefusal{ErrorKind::kOwnedByOther, ErrorKind::kOpenToOthers};
// The user's lists and their folder: which files a scan keeps quiet about.
inline constexpr RefusalKinds kUserListRefusal{ErrorKind::kListOwnedByOther, ErrorKind::kListOpenToOthers};

// Why the folder or file at `path`, owned as `ownership` says, is not to be
// used: another user owns it (kinds.ownedByOther) or others may write to it
// (kinds.openToOthers); nullopt when it is the caller's alone. Whoever else
// can change what the program reads there steers what it does. `refused`,
// when given, is told who owns it.
inline std::optional<Error> RefusedOwnership(const Ownership& ownership, const std::string& path,
                                             RefusedOwner* refused, RefusalKinds kinds = kQuarantineRefusal) {
  if (ownership.ownedByCaller && !ownership.othersMayWrite) return std::nullopt;
  if (refused != nullptr) *refused = {ownership.owner, ownership.mode};
  return Error::Of(ownership.ownedByCaller ? kinds.openToOthers : kinds.ownedByOther, Operation::kNone, path);
}

}  // namespace drevlin
