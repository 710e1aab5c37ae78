#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"
#include "scan/allow_list.h"
#include "scan/finding.h"

namespace drevlin {

// The entry that marks a finding's file safe, as a window's 标记为安全 makes
// it: the content of the very file that was rated, hashed now, marked on
// the day of `now` (seconds since 1970, UTC) with `note`. A member of an
// archive is marked by its own bytes, read again from the archive. The file
// on the disk must still be the one rated (device, file number, size):
// one replaced or changed meanwhile is kNotTheRatedFile, since marking
// what now lies there would hide content the user never saw listed.
Result<AllowEntry> AllowEntryForFinding(const Finding& finding, std::string note, std::int64_t now);

}  // namespace drevlin
