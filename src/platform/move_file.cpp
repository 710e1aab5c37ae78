#include "platform/move_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/temp_file.h"

namespace drevlin {

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::error_code CopyBytes(int from, int to) {
  std::array<std::uint8_t, 65536> chunk;
  for (;;) {
    const ssize_t n = ::read(from, chunk.data(), chunk.size());
    if (n == 0) return {};
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return LastError();
    }
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(n)) {
      const ssize_t w = ::write(to, chunk.data() + done, static_cast<std::size_t>(n) - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      done += static_cast<std::size_t>(w);
    }
  }
}

// The cross-file-system move: the source is only read until the copy sits
// safely under its final name.
std::error_code CopyThenRemove(const std::string& source, const std::string& destination) {
  Descriptor in{::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  // A symlink (ELOOP) or anything but a regular file is not copied: its
  // content would not be what the entry is.
  if (in.fd < 0) return errno == ELOOP ? std::make_error_code(std::errc::cross_device_link) : LastError();
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return std::make_error_code(std::errc::cross_device_link);
  // Back to blocking reads: the non-blocking open only guarded against a FIFO.
  ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);

  std::error_code error;
  auto temp = TempFile::Create(FolderOf(destination), "drevlin-move", 0600, error);
  if (!temp) return error;
  if ((error = CopyBytes(in.fd, temp->Descriptor()))) return error;
  ::fchmod(temp->Descriptor(), st.st_mode & 07777);
  // The copy keeps the file's times, as a rename would.
  const decltype(st.st_atim) times[2] = {st.st_atim, st.st_mtim};
  ::futimens(temp->Descriptor(), times);
  if ((error = temp->Commit(destination, /*replace=*/false))) return error;

  if (::unlink(source.c_str()) != 0) {
    // The source stays, so the copy goes: a move that did not happen must
    // not leave the file in two places.
    error = LastError();
    ::unlink(destination.c_str());
    return error;
  }
  SyncFolder(FolderOf(source));
  return {};
}

}  // namespace

bool EntryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::error_code RenameNoReplace(const std::string& source, const std::string& destination) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int error = errno;
  if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return {error, std::generic_category()};

  // The file system cannot rename without replacing: a hard link fails on
  // an existing name just as well.
  if (::link(source.c_str(), destination.c_str()) != 0) return LastError();
  if (::unlink(source.c_str()) != 0) {
    const auto unlinkError = LastError();
    ::unlink(destination.c_str());
    return unlinkError;
  }
  return {};
}

std::error_code MoveNoReplace(const std::string& source, const std::string& destination) {
  const auto error = RenameNoReplace(source, destination);
  if (error != std::errc::cross_device_link) {
    if (!error) SyncFolder(FolderOf(destination));
    return error;
  }
  return CopyThenRemove(source, destination);
}

}  // namespace drevlin
