#include "platform/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace drevlin {

std::string WithNativeSeparators(std::string path) { return path; }

std::string AbsoluteUserPath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return path;  // no current folder to name: as given
    buffer.resize(buffer.size() * 2);
  }
  std::string out = buffer.data();
  // "." names the folder it is in; every other part is kept.
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (!part.empty() && part != ".") {
      if (out.back() != '/') out += '/';
      out += part;
    }
    start = end + 1;
  }
  if (path.back() == '/' && out.back() != '/') out += '/';
  return out;
}

}  // namespace drevlin
