#pragma once

#include <optional>
#include <string>

namespace drevlin {

// The Windows folder (GetWindowsDirectoryW), the native window's initial
// scan folder, without a trailing separator. nullopt when the system does
// not say.
std::optional<std::string> WindowsFolder();

}  // namespace drevlin
