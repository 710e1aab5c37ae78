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

// The folder holding `path`, with its trailing separator ("" for a bare
// name): what a window opens to show a file.
inline std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(kPathSeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace drevlin
