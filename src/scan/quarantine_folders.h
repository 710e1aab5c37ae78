#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/folder.h"

namespace drevlin {

// Whether `folder`, met under `name` in the folder above it, is a
// quarantine folder, the caller's or another user's: it bears the
// quarantine folder's name and holds a manifest as a regular file. Both
// are asked for, so that an unrelated folder holding a file of the
// manifest's name is still walked.
bool IsQuarantineFolder(const Folder& folder, std::string_view name);

// Whether the folder at `path` is one of `quarantines` or lies anywhere
// inside one: its real path (links followed) is climbed to the top, each
// folder on the way compared by identity. False when `path` cannot be
// resolved (the scan then fails on its own).
bool InsideQuarantine(const std::string& path, const std::vector<FolderId>& quarantines);

}  // namespace drevlin
