#pragma once

#include <string>
#include <sys/types.h>
#include <system_error>

namespace drevlin {

// Creates one folder with `mode` (less the umask). Succeeds when a folder of
// that name already exists, whatever its mode.
std::error_code CreateFolder(const std::string& path, mode_t mode);

}  // namespace drevlin
