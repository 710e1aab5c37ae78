#pragma once

#include <string>
#include <system_error>

namespace drevlin {

// The absolute path of the folder `path` with every link on the way
// followed: where a folder the user named really is. Empty with `error`
// when it cannot be resolved.
std::string ResolvedPath(const std::string& path, std::error_code& error);

}  // namespace drevlin
