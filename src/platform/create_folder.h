#pragma once

#include <string>
#include <cstdint>

#include "platform/error.h"

namespace drevlin {

// Creates one folder with `mode` (less the umask; Windows gives it the ACL
// it inherits instead). Succeeds when a folder of
// that name already exists, whatever its mode.
Status CreateFolder(const std::string& path, std::uint32_t mode);

}  // namespace drevlin
