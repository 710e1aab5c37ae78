#pragma once

#include <optional>
#include <string_view>

#include "platform/folder.h"

namespace drevlin {

// Opens `folder`, following links only as far as `trusted`, a folder the
// user named (as given), which stood for `resolved` (ResolvedPath) when the
// command or scan began; below it no link is followed. Without `resolved`,
// or for a folder outside `trusted`, no link on the way is followed at all.
Result<Folder> OpenBelowTrusted(std::string_view folder, std::string_view trusted, std::string_view resolved);

}  // namespace drevlin
