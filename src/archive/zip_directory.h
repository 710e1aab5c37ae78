#pragma once

#include <cstdint>

#include "archive/byte_source.h"
#include "platform/error.h"

namespace drevlin {

// Checks a zip's central directory before any member is read: more than
// `maxMembers` entries is kArchiveTooManyMembers; two entries whose local
// header and data overlap (the many-entries-one-data bomb, which no member
// count or ratio catches in time) is kArchiveOverlap. Everything is read
// through a checked reader. A zip whose directory cannot be found or walked
// passes: the archive reader then finds it damaged.
Status CheckZipDirectory(ByteSource& source, std::uint64_t maxMembers);

}  // namespace drevlin
