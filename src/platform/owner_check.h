#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/folder.h"

namespace drevlin {

// Who owns a folder or file refused for its owner or mode
// (ErrorKind::kOwnedByOther, kOpenToOthers): what the user needs to put it
// right.
struct RefusedOwner {
  std::string owner;
  std::uint32_t mode = 0;  // 0 when unknown
};

// Why the folder or file at `path`, owned as `ownership` says, is not to be
// used: another user owns it (kOwnedByOther) or others may write to it
// (kOpenToOthers); nullopt when it is the caller's alone. Whoever else can
// change what the program reads there steers what it does (where a restore
// goes, which files a scan keeps quiet about). `refused`, when given, is
// told who owns it.
inline std::optional<Error> RefusedOwnership(const Ownership& ownership, const std::string& path,
                                             RefusedOwner* refused) {
  if (ownership.ownedByCaller && !ownership.othersMayWrite) return std::nullopt;
  if (refused != nullptr) *refused = {ownership.owner, ownership.mode};
  return Error::Of(ownership.ownedByCaller ? ErrorKind::kOpenToOthers : ErrorKind::kOwnedByOther, Operation::kNone,
                   path);
}

}  // namespace drevlin
