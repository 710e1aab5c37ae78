#pragma once

#include <string>

namespace drevlin {

// The one place that knows how folders are separated in a path.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// `folder` ending with exactly the separator it may lack, ready for a name
// to be appended. An empty text stays empty: it names no folder.
inline std::string WithTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

}  // namespace drevlin
