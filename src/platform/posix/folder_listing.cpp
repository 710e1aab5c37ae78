#include "platform/folder_listing.h"
#include "platform/posix/fd_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace drevlin {

namespace {

// Every folder is opened this way: it must be a folder (so no device or
// FIFO is ever opened on the way), and no descriptor leaks into a child.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

using posix::LastError;

FolderId IdOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

// Magic numbers (statfs f_type) of the kernel's virtual file systems.
constexpr unsigned long kKernelMagics[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0xf97cff8c,  // selinuxfs
    0x43415d53,  // smackfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0xcafe4a11,  // bpf
    0x6165676c,  // pstore
    0xde5e81e4,  // efivarfs
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x42494e4d,  // binfmt_misc
    0x6e736673,  // nsfs
    0x0187,      // autofs: entering it may mount something
    0x7655821,   // resctrl
};
constexpr unsigned long kTmpfsMagic = 0x01021994;
constexpr unsigned long kRamfsMagic = 0x858458f6;

// devtmpfs reports the magic of tmpfs (or ramfs); only the mount table
// tells it apart, by the file system type named for the device.
bool IsDevtmpfs(std::uint64_t device) {
  std::FILE* table = std::fopen("/proc/self/mountinfo", "re");
  if (table == nullptr) return false;
  bool found = false;
  char* line = nullptr;
  std::size_t capacity = 0;
  const dev_t dev = static_cast<dev_t>(device);
  char wanted[48];
  std::snprintf(wanted, sizeof wanted, " %u:%u ", major(dev), minor(dev));
  while (!found && ::getline(&line, &capacity, table) > 0) {
    if (std::strstr(line, wanted) == nullptr) continue;
    const char* fields = std::strstr(line, " - ");
    found = fields != nullptr && std::strncmp(fields + 3, "devtmpfs ", 9) == 0;
  }
  std::free(line);
  std::fclose(table);
  return found;
}

}  // namespace

std::optional<OpenedFolder> OpenedFolder::Adopt(int fd, std::error_code& error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = LastError();
    ::close(fd);
    return std::nullopt;
  }
  return OpenedFolder(fd, IdOf(st));
}

std::optional<OpenedFolder> OpenedFolder::Open(const std::string& path, std::error_code& error) {
  error.clear();
  const int fd = ::open(path.c_str(), kFolderFlags);
  if (fd >= 0) return Adopt(fd, error);
  if (errno != ENAMETOOLONG) {
    error = LastError();
    return std::nullopt;
  }
  // Longer than the system takes in one call: one name at a time.
  std::optional<OpenedFolder> at;
  std::size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    at = Open("/", error);
    if (!at) return std::nullopt;
  } else {
    at = Open(".", error);
    if (!at) return std::nullopt;
  }
  while (start < path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) {
      at = at->OpenFolder(path.substr(start, end - start), error);
      if (!at) return std::nullopt;
    }
    start = end + 1;
  }
  return at;
}

OpenedFolder::OpenedFolder(OpenedFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), id_(other.id_) {}

OpenedFolder& OpenedFolder::operator=(OpenedFolder&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    id_ = other.id_;
  }
  return *this;
}

OpenedFolder::~OpenedFolder() { Close(); }

void OpenedFolder::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

std::optional<OpenedFolder> OpenedFolder::OpenFolder(const std::string& name, std::error_code& error,
                                                     bool followLink) const {
  error.clear();
  const int fd = ::openat(fd_, name.c_str(), kFolderFlags | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    error = LastError();
    return std::nullopt;
  }
  return Adopt(fd, error);
}

std::optional<OpenedFolder> OpenedFolder::Duplicate(std::error_code& error) const {
  // A duplicate, not "." opened again: that would need the right to search
  // the folder, which listing it does not.
  error.clear();
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    error = LastError();
    return std::nullopt;
  }
  return OpenedFolder(fd, id_);
}

struct FolderListing::Stream {
  DIR* dir = nullptr;
  std::uint64_t mark = 0;
  ~Stream() {
    if (dir != nullptr) ::closedir(dir);
  }
};

FolderListing::FolderListing(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
FolderListing::FolderListing(FolderListing&& other) noexcept = default;
FolderListing& FolderListing::operator=(FolderListing&& other) noexcept = default;
FolderListing::~FolderListing() = default;

std::optional<FolderListing> FolderListing::Open(const OpenedFolder& folder, std::error_code& error,
                                                 std::uint64_t mark) {
  error.clear();
  // A descriptor of its own for the stream (closed with it), so the
  // folder's handle stays open for opening the entries. It shares the
  // handle's position, which is set here: one listing of a handle at a time.
  const int fd = ::fcntl(folder.fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    error = LastError();
    return std::nullopt;
  }
  auto stream = std::make_unique<Stream>();
  stream->dir = ::fdopendir(fd);
  if (stream->dir == nullptr) {
    error = LastError();
    ::close(fd);
    return std::nullopt;
  }
  if (mark == 0) {
    ::rewinddir(stream->dir);
  } else {
    ::seekdir(stream->dir, static_cast<long>(mark));
  }
  stream->mark = mark;
  return FolderListing(std::move(stream));
}

bool FolderListing::Next(FolderEntry& entry, std::error_code& error) {
  error.clear();
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(stream_->dir);
    if (d == nullptr) {
      if (errno != 0) error = LastError();
      return false;
    }
    stream_->mark = static_cast<std::uint64_t>(::telldir(stream_->dir));
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    entry.name = name;
    switch (d->d_type) {
      case DT_REG: entry.kind = EntryKind::kFile; break;
      case DT_DIR: entry.kind = EntryKind::kFolder; break;
      case DT_LNK: entry.kind = EntryKind::kLink; break;
      case DT_UNKNOWN: {
        // Some file systems do not tell the type in the listing.
        struct stat st {};
        entry.kind = ::fstatat(::dirfd(stream_->dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? KindOfMode(st.st_mode)
                                                                                          : EntryKind::kFile;
        break;
      }
      default: entry.kind = EntryKind::kOther; break;
    }
    return true;
  }
}

std::uint64_t FolderListing::Mark() const { return stream_->mark; }

EntryKind OpenedFolder::TypeOf(const std::string& name, std::error_code& error) const {
  error.clear();
  struct stat st {};
  if (::fstatat(fd_, name.c_str(), &st, 0) != 0) {
    error = LastError();
    return EntryKind::kOther;
  }
  return KindOfMode(st.st_mode);
}

bool OpenedFolder::OnKernelFileSystem() const {
  struct statfs fs {};
  if (::fstatfs(fd_, &fs) != 0) return false;
  const auto magic = static_cast<unsigned long>(fs.f_type);
  for (const unsigned long kernel : kKernelMagics) {
    if (magic == kernel) return true;
  }
  return (magic == kTmpfsMagic || magic == kRamfsMagic) && IsDevtmpfs(id_.device);
}

std::optional<FolderId> IdentifyFolder(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return IdOf(st);
}

}  // namespace drevlin
