#pragma once

#include <optional>
#include <ostream>

#include "platform/error.h"

// Errors in test failure messages: the kind and operation by number, the
// system's words and the path.
namespace drevlin {

inline std::ostream& operator<<(std::ostream& out, const Error& error) {
  return out << "[kind " << static_cast<int>(error.kind) << ", operation " << static_cast<int>(error.operation)
             << ", " << (error.system ? error.system.message() : "no system error") << ", '" << error.path << "']";
}

inline std::ostream& operator<<(std::ostream& out, const std::optional<Error>& error) {
  return error ? out << *error : out << "[no error]";
}

}  // namespace drevlin
