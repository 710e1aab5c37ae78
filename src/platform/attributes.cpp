/*
 * Builds the attribute word for a path from its mode bits and its last name.
 */
#include "platform/attributes.h"

#include <sys/stat.h>

#include "platform/path_separator.h"

namespace drevlin {

std::uint32_t QueryAttributes(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return kAttrQueryFailed;

  std::uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  if ((st.st_mode & 0222) == 0) attributes |= kAttrReadOnly;

  const auto slash = path.find_last_of(kPathSeparator);
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // A path that ends in a separator has an empty last name and is not hidden; the bounds check
  // covers that.
  if (nameStart < path.size() && path[nameStart] == '.') attributes |= kAttrHidden;
  return attributes;
}

}  // namespace drevlin
