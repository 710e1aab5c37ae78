/*
 * Offers one fixed folder once stat() confirms it; a link to a folder passes too, since stat()
 * follows links.
 */
#include "platform/system_directory.h"

#include <sys/stat.h>

namespace drevlin {

std::optional<std::string> SystemDirectory() {
  static constexpr const char* kSystemDirectory = "/usr/bin";
  struct stat st {};
  if (::stat(kSystemDirectory, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::string(kSystemDirectory);
}

}  // namespace drevlin
