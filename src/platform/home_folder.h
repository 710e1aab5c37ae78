#pragma once

#include <optional>
#include <string>

namespace drevlin {

// The user's home folder: $HOME when set and not empty, else the password
// entry's. nullopt when neither is known.
std::optional<std::string> HomeFolder();

}  // namespace drevlin
