#pragma once

#include <string>

#include "platform/error.h"

namespace drevlin {

// The absolute path of the folder `path` with every link on the way
// followed: where a folder the user named really is; or why it cannot be
// resolved.
Result<std::string> ResolvedPath(const std::string& path);

}  // namespace drevlin
