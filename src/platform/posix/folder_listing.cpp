#include "platform/folder.h"

#include "platform/posix/fd_io.h"
#include "platform/posix/folder_native.h"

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

using posix::LastError;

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

struct Folder::Listing::Stream {
  DIR* dir = nullptr;
  std::uint64_t mark = 0;
  ~Stream() {
    if (dir != nullptr) ::closedir(dir);
  }
};

Folder::Listing::Listing(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
Folder::Listing::Listing(Listing&& other) noexcept = default;
Folder::Listing& Folder::Listing::operator=(Listing&& other) noexcept = default;
Folder::Listing::~Listing() = default;

Result<Folder::Listing> Folder::Listing::Open(const Folder& folder, std::uint64_t mark) {
  // A descriptor of its own for the stream (closed with it), so the
  // folder's handle stays open for opening the entries. It shares the
  // handle's position, which is set here: one listing of a handle at a time.
  const int fd = ::fcntl(posix::FdOf(folder), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Error::System(LastError(), Operation::kList);
  auto stream = std::make_unique<Stream>();
  stream->dir = ::fdopendir(fd);
  if (stream->dir == nullptr) {
    const Error error = Error::System(LastError(), Operation::kList);
    ::close(fd);
    return error;
  }
  if (mark == 0) {
    ::rewinddir(stream->dir);
  } else {
    ::seekdir(stream->dir, static_cast<long>(mark));
  }
  stream->mark = mark;
  return Listing(std::move(stream));
}

Result<bool> Folder::Listing::Next(FolderEntry& entry) {
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(stream_->dir);
    if (d == nullptr) {
      if (errno != 0) return Error::System(LastError(), Operation::kList);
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
        entry.kind = ::fstatat(::dirfd(stream_->dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? posix::KindOfMode(st.st_mode)
                                                                                          : EntryKind::kFile;
        break;
      }
      default: entry.kind = EntryKind::kOther; break;
    }
    return true;
  }
}

std::uint64_t Folder::Listing::Mark() const { return stream_->mark; }

bool Folder::OnKernelFileSystem() const {
  struct statfs fs {};
  if (::fstatfs(native_->Fd(), &fs) != 0) return false;
  const auto magic = static_cast<unsigned long>(fs.f_type);
  for (const unsigned long kernel : kKernelMagics) {
    if (magic == kernel) return true;
  }
  return (magic == kTmpfsMagic || magic == kRamfsMagic) && IsDevtmpfs(id_.device);
}

}  // namespace drevlin
