#pragma once

#include <string>

namespace drevlin {

// The one place that knows how folders are separated in a path: '\' on
// Windows, '/' elsewhere, as the platform library's build says for its system.
inline constexpr char kPathSeparator = static_cast<char>(DREVLIN_PATH_SEPARATOR);

// `folder` ending with exactly the separator it may lack, ready for a name
// to be appended. An empty text stays empty: it names no folder.
inline std::string WithTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

}  // namespace drevlin
