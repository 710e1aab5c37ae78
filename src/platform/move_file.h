#pragma once

#include <string>

#include "platform/error.h"

namespace drevlin {

// Renames `source` to `destination` on the same file system, failing with
// EEXIST rather than replacing anything there. Where the file system cannot
// rename without replacing, a hard link and an unlink do the same. Fails
// with EXDEV across file systems.
Status RenameNoReplace(const std::string& source, const std::string& destination);

}  // namespace drevlin
