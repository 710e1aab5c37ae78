#pragma once

#include <string>
#include <system_error>

#include "platform/error.h"

namespace drevlin {

// A platform call's error_code as the one Error: the checked move's own
// codes become their ErrorKind, anything else stays the system's.
Error PlatformError(const std::error_code& code, Operation operation = Operation::kNone, std::string path = {});

}  // namespace drevlin
