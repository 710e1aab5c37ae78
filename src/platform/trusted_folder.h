#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/folder.h"

namespace drevlin {

// Opens `folder`, following links only as far as `trusted`, a folder the
// user named (as given), which stood for `resolved` (ResolvedPath) when the
// command or scan began; below it no link is followed. Without `resolved`,
// or for a folder outside `trusted`, no link on the way is followed at all.
Result<Folder> OpenBelowTrusted(std::string_view folder, std::string_view trusted, std::string_view resolved);

// Opens `folder`, which lies in `root` (a folder the user named, as given),
// through the folder that `root` was when it was recorded: `real`, its path
// then with every link resolved, opened now without following any link and
// required to be the folder `id` still; below it no link is followed
// either. ErrorKind::kOriginalFolderChanged when `real` cannot be opened
// so or is another folder now (or `folder` does not lie in `root`).
Result<Folder> OpenBelowRecorded(std::string_view folder, std::string_view root, std::string_view real,
                                 const FolderId& id);

// The folder reached from `top` through `names` (plain names, the outermost
// first), each opened inside the one before it and never through a link:
// ErrorKind::kFolderOnPathIsLink when one is a link. `top` itself, once
// more, when there are none.
Result<Folder> OpenBelow(const Folder& top, std::span<const std::string_view> names);

}  // namespace drevlin
