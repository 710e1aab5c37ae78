#include "platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>

#include "platform/folder.h"
#include "platform/posix/folder_native.h"

namespace drevlin {

namespace {

// Non-blocking and never a controlling terminal: belt and braces, since
// only a regular file is ever opened for reading.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

SystemHandle Refuse(OpenRefusal* why, bool notAFile, int error) {
  if (why) {
    *why = {};
    why->notAFile = notAFile;
    if (error != 0) why->error = std::error_code(error, std::generic_category());
  }
  return {};
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size)};
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens `name` in `folder` (a descriptor) for reading, filling `identity`;
// nothing, with `why` filled, when it is not opened.
SystemHandle OpenAt(int folder, const char* name, OpenRefusal* why, SizeWindow window, FileIdentity& identity) {
  // A path handle reaches the entry (links followed) without opening it: no
  // driver, FIFO or terminal sees it. Its type decides whether it is opened.
  const int pathFd = ::openat(folder, name, O_PATH | O_CLOEXEC);
  if (pathFd < 0) return Refuse(why, false, errno);
  struct stat typed {};
  if (::fstat(pathFd, &typed) != 0) {
    const int error = errno;
    ::close(pathFd);
    return Refuse(why, false, error);
  }
  if (!S_ISREG(typed.st_mode)) {
    ::close(pathFd);
    return Refuse(why, true, 0);
  }
  const auto size = static_cast<std::uint64_t>(typed.st_size);
  if (size < window.smallest || size > window.largest) {
    ::close(pathFd);
    Refuse(why, false, 0);
    if (why) {
      why->outsideWindow = true;
      why->size = size;
    }
    return {};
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
  if (fd < 0) return Refuse(why, false, openError);

  struct stat st {};
  if (byName && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st, typed))) {
    ::close(fd);
    return Refuse(why, true, 0);
  }
  // The size as typed: the reads never go past it, whatever the file does.
  identity = IdentityOf(typed);
  return SystemHandle(fd);
}

}  // namespace

std::optional<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path, OpenRefusal* why, SizeWindow window) {
  FileIdentity identity;
  SystemHandle file = OpenAt(AT_FDCWD, path.c_str(), why, window, identity);
  if (!file.Valid()) return std::nullopt;
  return ReadOnlyFile(std::move(file), identity);
}

std::optional<ReadOnlyFile> ReadOnlyFile::OpenIn(const Folder& folder, const std::string& name, OpenRefusal* why,
                                                 SizeWindow window) {
  FileIdentity identity;
  SystemHandle file = OpenAt(posix::FdOf(folder), name.c_str(), why, window, identity);
  if (!file.Valid()) return std::nullopt;
  return ReadOnlyFile(std::move(file), identity);
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::error_code& error) {
  error.clear();
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(posix::FdOf(file_), out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = std::error_code(errno, std::generic_category());
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace drevlin
