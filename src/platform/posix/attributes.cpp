/*
 * Builds one word of attribute bits from a single look at an entry, by full path or by name in an
 * open folder. Both ways use a look that does not follow a link, so a link is described itself,
 * not its target.
 */
#include "platform/attributes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>

#include "platform/folder.h"
#include "platform/path_separator.h"
#include "platform/posix/folder_native.h"

namespace drevlin {

namespace {

// The word for an entry called `name` whose lstat succeeded (or not).
std::uint32_t AttributesOf(bool found, const struct stat& st, std::string_view name) {
  if (!found) return kAttrQueryFailed;
  std::uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  // Read-only means that nobody has a write bit: 0444 counts, 0644 does not, whoever is asking.
  if ((st.st_mode & 0222) == 0) attributes |= kAttrReadOnly;
  if (!name.empty() && name.front() == '.') attributes |= kAttrHidden;
  return attributes;
}

}  // namespace

std::uint32_t QueryAttributes(const std::string& path) {
  struct stat st {};
  const bool found = ::lstat(path.c_str(), &st) == 0;
  const auto slash = path.find_last_of(kPathSeparator);
  // For "/a/.b" the last separator is at 2, so the name starts at 3 and ".b" is hidden.
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return AttributesOf(found, st, std::string_view(path).substr(nameStart));
}

std::uint32_t QueryAttributesIn(const Folder& folder, const std::string& name) {
  struct stat st {};
  const bool found = ::fstatat(posix::FdOf(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  return AttributesOf(found, st, name);
}

}  // namespace drevlin
