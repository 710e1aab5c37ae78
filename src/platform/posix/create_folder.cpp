/*
 * Makes one folder, taking a folder already there as success.
 */
#include "platform/create_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace drevlin {

Status CreateFolder(const std::string& path, std::uint32_t mode) {
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return {};
  const int error = errno;
  struct stat st {};
  // stat follows links, so a link to a folder passes too; errno was saved first because stat may
  // overwrite it.
  if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return Error::System({error, std::generic_category()}, Operation::kCreate, path);
}

}  // namespace drevlin
