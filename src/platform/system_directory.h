#pragma once

#include <optional>
#include <string>

namespace drevlin {

// The folder scanned when the folder field is empty: "/usr/bin", without a
// trailing separator. nullopt when it is not a folder on this system.
std::optional<std::string> SystemDirectory();

}  // namespace drevlin
