#include "platform/trusted_folder.h"

#include <string>

#include "platform/path_separator.h"

namespace drevlin {

Result<Folder> OpenBelowTrusted(std::string_view folder, std::string_view trusted, std::string_view resolved) {
  const std::string within = WithTrailingSeparator(std::string(folder));
  const std::string top = WithTrailingSeparator(std::string(trusted));
  if (resolved.empty() || top.empty() || !within.starts_with(top)) return Folder::OpenNoFollow(folder);
  return Folder::OpenNoFollow(WithTrailingSeparator(std::string(resolved)) + within.substr(top.size()));
}

}  // namespace drevlin
