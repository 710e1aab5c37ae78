#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/folder_handle.h"
#include "platform/move_error.h"
#include "platform/posix/fd_io.h"

namespace drevlin {

std::optional<AppendFile> AppendFile::Open(const FolderHandle& folder, std::string_view name, std::uint32_t mode,
                                           bool create, std::error_code& error) {
  const std::string file(name);
  const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0);
  const int fd = ::openat(folder.Descriptor(), file.c_str(), flags, static_cast<mode_t>(mode));
  if (fd < 0) {
    error = errno == ELOOP ? make_error_code(MoveError::kSymbolicLink) : posix::LastError();
    return std::nullopt;
  }
  AppendFile opened(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = posix::LastError();
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = MoveError::kNotRegularFile;
    return std::nullopt;
  }
  // A file just made gets exactly `mode`, whatever the umask took away.
  if (create && st.st_size == 0 && st.st_uid == ::geteuid() && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    error = posix::LastError();
    return std::nullopt;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  error.clear();
  return opened;
}

AppendFile::AppendFile(AppendFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

AppendFile::~AppendFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::error_code AppendFile::Append(std::span<const std::uint8_t> bytes) { return posix::WriteAll(fd_, bytes); }

std::error_code AppendFile::Flush() { return ::fdatasync(fd_) == 0 ? std::error_code() : posix::LastError(); }

}  // namespace drevlin
