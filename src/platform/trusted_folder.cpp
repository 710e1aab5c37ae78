/*
 * Opens folders by swapping a prefix the user named for its resolved path, so that no link need be
 * followed. OpenBelowTrusted() joins the remainder into one path, while OpenBelowRecorded() checks
 * the recorded folder's id and walks the remainder name by name through OpenBelow(). Both compare
 * prefixes with a trailing separator, so "/a/bc" does not count as lying in "/a/b".
 */
#include "platform/trusted_folder.h"

#include <string>
#include <vector>

#include "platform/path_separator.h"

namespace drevlin {

Result<Folder> OpenBelowTrusted(std::string_view folder, std::string_view trusted, std::string_view resolved) {
  const std::string within = WithTrailingSeparator(std::string(folder));
  const std::string top = WithTrailingSeparator(std::string(trusted));
  if (resolved.empty() || top.empty() || !within.starts_with(top)) return Folder::OpenNoFollow(folder);
  // With folder "/l/x", trusted "/l" and resolved "/r", this opens "/r/x/".
  return Folder::OpenNoFollow(WithTrailingSeparator(std::string(resolved)) + within.substr(top.size()));
}

Result<Folder> OpenBelowRecorded(std::string_view folder, std::string_view root, std::string_view real,
                                 const FolderId& id) {
  const std::string within = WithTrailingSeparator(std::string(folder));
  const std::string top = WithTrailingSeparator(std::string(root));
  const auto changed = [&](std::error_code system = {}) {
    return Error::Of(ErrorKind::kOriginalFolderChanged, Operation::kOpen, std::string(real), system);
  };
  if (real.empty() || top.empty() || !within.starts_with(top)) return changed();
  auto opened = Folder::OpenNoFollow(real);
  if (!opened) return changed(opened.error().system);
  // Another folder may have taken the same path since; the device and both inode parts must match.
  if (opened->Id().device != id.device || opened->Id().inode != id.inode || opened->Id().inodeHigh != id.inodeHigh) {
    return changed();
  }
  const std::string_view rest = std::string_view(within).substr(top.size());
  // These views point into `within`, which stays alive until OpenBelow() returns.
  std::vector<std::string_view> names;
  std::size_t begin = 0;
  while (begin < rest.size()) {
    std::size_t end = rest.find(kPathSeparator, begin);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view name = rest.substr(begin, end - begin);
    begin = end + 1;
    // Doubled separators give empty names; these and "." stay in the same folder, whereas ".."
    // could lead out and is refused.
    if (name.empty() || name == ".") continue;
    if (name == "..") return changed();
    names.push_back(name);
  }
  if (names.empty()) return opened;
  return OpenBelow(*opened, names);
}

Result<Folder> OpenBelow(const Folder& top, std::span<const std::string_view> names) {
  if (names.empty()) return top.Duplicate();
  const Folder* at = &top;
  Folder next;
  for (const std::string_view part : names) {
    const std::string name(part);
    auto opened = at->OpenFolder(name, Links::kNoFollow);
    if (!opened) {
      // Looked at only after the open failed, to tell a link from other causes.
      const auto look = at->Look(name);
      if (look && look->kind == EntryKind::kLink) return Error::Of(ErrorKind::kFolderOnPathIsLink, Operation::kOpen);
      return std::move(opened).error();
    }
    // `at` may already point to `next`, so the parent is replaced only once its child is open.
    next = std::move(opened).value();
    at = &next;
  }
  return next;
}

}  // namespace drevlin
