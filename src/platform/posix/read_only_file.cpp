#include "platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <utility>

#include "platform/folder.h"
#include "platform/posix/folder_native.h"

namespace drevlin {

namespace {

// Non-blocking and never a controlling terminal: belt and braces, since
// only a regular file is ever opened for reading.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

Error Refused(int error, const char* name) {
  return Error::System(std::error_code(error, std::generic_category()), Operation::kOpen, name);
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size)};
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens `name` in `folder` (a descriptor) for reading, or says why not.
Result<ReadOnlyFile::Opened> OpenAt(int folder, const char* name, SizeWindow window) {
  // A path handle reaches the entry (links followed) without opening it: no
  // driver, FIFO or terminal sees it. Its type decides whether it is opened.
  const int pathFd = ::openat(folder, name, O_PATH | O_CLOEXEC);
  if (pathFd < 0) return Refused(errno, name);
  struct stat typed {};
  if (::fstat(pathFd, &typed) != 0) {
    const int error = errno;
    ::close(pathFd);
    return Refused(error, name);
  }
  if (!S_ISREG(typed.st_mode)) {
    ::close(pathFd);
    return Error::Of(ErrorKind::kNotRegularFile, Operation::kOpen, name);
  }
  const auto size = static_cast<std::uint64_t>(typed.st_size);
  if (size < window.smallest || size > window.largest) {
    ::close(pathFd);
    return Error::Of(size < window.smallest ? ErrorKind::kTooSmallToRead : ErrorKind::kTooLargeToRead,
                     Operation::kOpen, name);
  }
  // Reopened for reading through the path handle itself: the link in /proc
  // leads to the very file just typed, whatever took its name since, so
  // what was typed is what is read.
  char self[40] = "/proc/self/fd/";
  constexpr std::size_t kPrefix = sizeof "/proc/self/fd/" - 1;
  *std::to_chars(self + kPrefix, self + sizeof self - 1, pathFd).ptr = '\0';
  int fd = ::open(self, kReadFlags);
  const bool byName = fd < 0 && errno == ENOENT;
  // No /proc: open by name, and check below that it is the same file.
  if (byName) fd = ::openat(folder, name, kReadFlags);
  const int openError = errno;
  ::close(pathFd);
  if (fd < 0) return Refused(openError, name);

  struct stat st {};
  if (byName && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st, typed))) {
    ::close(fd);
    return Error::Of(ErrorKind::kNotRegularFile, Operation::kOpen, name);
  }
  // The size as typed: the reads never go past it, whatever the file does.
  return ReadOnlyFile::Opened{SystemHandle(fd), IdentityOf(typed)};
}

}  // namespace

Result<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path, SizeWindow window) {
  auto opened = OpenAt(AT_FDCWD, path.c_str(), window);
  if (!opened) return std::move(opened).error();
  return ReadOnlyFile(std::move(opened).value());
}

Result<ReadOnlyFile> ReadOnlyFile::OpenIn(const Folder& folder, const std::string& name, SizeWindow window) {
  auto opened = OpenAt(posix::FdOf(folder), name.c_str(), window);
  if (!opened) return std::move(opened).error();
  return ReadOnlyFile(std::move(opened).value());
}

Result<std::size_t> ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(posix::FdOf(file_), out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::System(std::error_code(errno, std::generic_category()), Operation::kRead);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace drevlin
