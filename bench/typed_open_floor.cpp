// The least a scan that never opens anything but a regular file can cost:
// for every regular file of a tree, the system calls the scanner's safe open
// makes and its first read, with no rating, no lists and no output. The
// tree bench times it beside the scan, so the distance between the two is
// the scanner's own cost and the rest is what the safety rule costs.
//
//   typed_open_floor FOLDER [THREADS]
//
// Each of THREADS threads (default 1) walks every THREADS-th folder of the
// tree's first level, and the files directly in FOLDER go to the first.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kFirstRead = 2048;
// The sizes the scanner rates; others are typed and sized, never opened.
constexpr off_t kSmallest = 1024;
constexpr off_t kLargest = 2 * 1024 * 1024;

// Typed through a path handle, reopened through /proc for reading, first
// block read: what the scanner does for a file in its size window.
void OpenAndRead(int folder, const char* name) {
  const int path = ::openat(folder, name, O_PATH | O_CLOEXEC);
  if (path < 0) return;
  struct stat st {};
  if (::fstat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kSmallest || st.st_size > kLargest) {
    ::close(path);
    return;
  }
  char self[40] = "/proc/self/fd/";
  *std::to_chars(self + 14, self + sizeof self - 1, path).ptr = '\0';
  const int fd = ::open(self, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  ::close(path);
  if (fd < 0) return;
  char block[kFirstRead];
  if (::pread(fd, block, sizeof block, 0) < 0) std::perror("pread");
  ::close(fd);
}

// Walks `folder`; at the top (`depth` 0) only every `stride`-th subfolder
// from `first` on, and its own files only when `first` is 0.
void Walk(int folder, int depth, int first, int stride) {
  DIR* listing = ::fdopendir(::dup(folder));
  if (listing == nullptr) return;
  int subfolder = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type == DT_DIR) {
      if (depth == 0 && subfolder++ % stride != first) continue;
      const int sub = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (sub < 0) continue;
      Walk(sub, depth + 1, first, stride);
      ::close(sub);
    } else if (depth > 0 || first == 0) {
      OpenAndRead(folder, name.c_str());
    }
  }
  ::closedir(listing);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: typed_open_floor FOLDER [THREADS]\n");
    return 2;
  }
  const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  const int root = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    std::perror(argv[1]);
    return 2;
  }
  std::vector<std::thread> walkers;
  for (int i = 0; i < threads; ++i) {
    walkers.emplace_back([=] {
      // A listing position of its own: duplicated descriptors share theirs.
      const int own = ::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (own < 0) return;
      Walk(own, 0, i, threads);
      ::close(own);
    });
  }
  for (std::thread& walker : walkers) walker.join();
  ::close(root);
  return 0;
}
