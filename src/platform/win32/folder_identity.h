#pragma once

#include <optional>
#include <string>

#include "platform/folder_listing.h"

namespace drevlin::win32 {

// The identity of the folder at a `\\?\` path, links and junctions followed:
// its volume serial number and file index. nullopt when it is no folder or
// cannot be opened.
std::optional<FolderId> IdentifyFolderAt(const std::wstring& longPath);

}  // namespace drevlin::win32
