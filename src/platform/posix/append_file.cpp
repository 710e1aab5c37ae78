/*
 * Opens a regular file inside an already open folder and adds bytes at its end through the
 * descriptor it keeps. Open asks the descriptor, not the name, what it got, so renaming or
 * replacing the entry afterwards cannot change the answer. Append and Flush are separate steps:
 * written bytes are only sure to be on disk after a Flush that succeeds.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/folder.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/folder_native.h"

namespace drevlin {

Result<AppendFile> AppendFile::Open(const Folder& folder, std::string_view name, std::uint32_t mode, bool create) {
  const std::string file(name);
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no reader; the type check below can
  // then refuse what is not a regular file.
  const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0);
  const int fd = ::openat(posix::FdOf(folder), file.c_str(), flags, static_cast<mode_t>(mode));
  if (fd < 0) {
    if (errno == ELOOP) return Error::Of(ErrorKind::kSymbolicLink, Operation::kOpen, file);
    return Error::System(posix::LastError(), Operation::kOpen, file);
  }
  AppendFile opened{SystemHandle(fd)};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Error::System(posix::LastError(), Operation::kOpen, file);
  if (!S_ISREG(st.st_mode)) return Error::Of(ErrorKind::kNotRegularFile, Operation::kOpen, file);
  // A file just made gets exactly `mode`, whatever the umask took away.
  if (create && st.st_size == 0 && st.st_uid == ::geteuid() && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    return Error::System(posix::LastError(), Operation::kCreate, file);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return opened;
}

Status AppendFile::Append(std::span<const std::uint8_t> bytes) {
  if (const auto error = posix::WriteAll(posix::FdOf(file_), bytes)) return Error::System(error, Operation::kWrite);
  return {};
}

Status AppendFile::Flush() {
  // fdatasync writes out the data and the size needed to read it back, but may leave the
  // timestamps for later.
  if (::fdatasync(posix::FdOf(file_)) != 0) return Error::System(posix::LastError(), Operation::kWrite);
  return {};
}

}  // namespace drevlin
