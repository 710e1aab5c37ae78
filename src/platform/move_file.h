#pragma once

#include <string>
#include <system_error>

namespace drevlin {

// Whether anything, a dangling symlink included, has this name.
bool EntryExists(const std::string& path);

// Renames `source` to `destination` on the same file system, failing with
// EEXIST rather than replacing anything there. Where the file system cannot
// rename without replacing, a hard link and an unlink do the same. Fails
// with EXDEV across file systems.
std::error_code RenameNoReplace(const std::string& source, const std::string& destination);

// Moves a file to `destination`, never replacing an existing entry (EEXIST).
// Across file systems a regular file is copied to a temporary name beside the
// destination, flushed, renamed into place and only then removed from its
// source. Any failure leaves the source as it was and no partial copy behind.
std::error_code MoveNoReplace(const std::string& source, const std::string& destination);

}  // namespace drevlin
