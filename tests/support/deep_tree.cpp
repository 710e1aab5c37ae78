#include "support/deep_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace drevlin::testing {

std::string BuildChain(const std::filesystem::path& root, int depth, const std::string& name,
                       const std::function<void(int fd, int depth)>& atEachLevel) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + root.string());
  std::string path = root.string();
  for (int level = 1; level <= depth; ++level) {
    if (::mkdirat(fd, name.c_str(), 0755) != 0 && errno != EEXIST) throw std::runtime_error("mkdirat failed");
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    if (next < 0) throw std::runtime_error("openat failed");
    fd = next;
    path += "/" + name;
    if (atEachLevel) atEachLevel(fd, level);
  }
  ::close(fd);
  return path;
}

void WriteAt(int fd, const std::string& name, std::string_view bytes) {
  const int out = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) throw std::runtime_error("cannot create " + name);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(out);
}

}  // namespace drevlin::testing
