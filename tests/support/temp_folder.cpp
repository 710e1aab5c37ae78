#include "support/temp_folder.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace drevlin::testing {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// No mkdtemp: a random name inside `parent`, created exclusively.
fs::path MakeFolderIn(const fs::path& parent) {
  std::random_device random;
  for (int attempt = 0; attempt <= 100; ++attempt) {
    const fs::path candidate = parent / ("drevlin-test-" + std::to_string(random()));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) return candidate;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

// Read-only bits cleared first, so every file can be removed.
void RemoveTree(const fs::path& root) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(root, ec);
}
#else
fs::path MakeFolderIn(const fs::path& parent) {
  std::string pattern = (parent / "drevlin-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Removes what `fd` holds but its folders, and returns the name of one
// folder it still holds (rights given back first), if any.
std::optional<std::string> EmptyButFolders(int fd) {
  const int listingFd = ::dup(fd);
  DIR* dir = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
  if (dir == nullptr) {
    if (listingFd >= 0) ::close(listingFd);
    return std::nullopt;
  }
  ::rewinddir(dir);
  std::optional<std::string> folder;
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode)) {
      ::unlinkat(fd, name.c_str(), 0);
    } else if (!folder) {
      ::fchmodat(fd, name.c_str(), 0700, 0);
      folder = name;
    }
  }
  ::closedir(dir);
  return folder;
}

// Removes the tree at `root` holding one folder open at a time, so that
// neither its depth nor the length of its paths, nor folders without
// rights, stand in the way.
void RemoveTree(const fs::path& root) {
  ::chmod(root.c_str(), 0700);
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<std::string> names;  // from the root down to `fd`
  for (;;) {
    if (const auto folder = EmptyButFolders(fd)) {
      const int down = ::openat(fd, folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (down < 0) {
        if (::unlinkat(fd, folder->c_str(), AT_REMOVEDIR) == 0) continue;
        break;  // cannot be entered nor removed: leave what is left
      }
      ::close(fd);
      fd = down;
      names.push_back(*folder);
      continue;
    }
    if (names.empty()) break;
    const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    if (up < 0) return;
    fd = up;
    ::unlinkat(fd, names.back().c_str(), AT_REMOVEDIR);
    names.pop_back();
  }
  ::close(fd);
  ::rmdir(root.c_str());
}
#endif

}  // namespace

TempFolder::TempFolder() : path_(MakeFolderIn(fs::temp_directory_path())) {}

TempFolder::TempFolder(const fs::path& parent) : path_(MakeFolderIn(parent)) {}

TempFolder::~TempFolder() { RemoveTree(path_); }

fs::path TempFolder::Write(std::string_view relative, const std::vector<std::uint8_t>& bytes) const {
#ifdef _WIN32
  // The names are UTF-8; a narrow path would be read in the ANSI code page.
  const fs::path target = path_ / fs::path(std::u8string(relative.begin(), relative.end()));
#else
  const fs::path target = path_ / fs::path(std::string(relative));
#endif
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return target;
}

fs::path TempFolder::Write(std::string_view relative, std::string_view text) const {
  return Write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace drevlin::testing
