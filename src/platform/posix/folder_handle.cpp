/*
 * Works on folders through open descriptors, so that entries are reached relative to the folder
 * itself and not to a path that may have changed meaning. A handle comes from walking a path link
 * by link refusing symbolic links, from a plain open, or from a child made below another handle.
 * It owns its descriptor, with -1 marking an empty one. Failures come back through
 * std::error_code, mostly taken from errno, so errno has to be read before another call can
 * overwrite it.
 */
#include "platform/folder_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include "platform/folder_temp_file.h"
#include "platform/move_error.h"
#include "platform/path_separator.h"
#include "platform/posix/fd_io.h"

namespace drevlin {

namespace {

using posix::LastError;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens one component below `parent` without following it. A link fails
// with ELOOP or ENOTDIR depending on the kernel; both are told apart from a
// plain file by looking at the entry itself.
int OpenComponent(int parent, const std::string& name, std::error_code& error) {
  // O_NOFOLLOW governs only the last component of a path, which is why the walk in OpenNoFollow
  // hands over one name at a time.
  const int fd = ::openat(parent, name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd >= 0) return fd;
  error = LastError();
  struct stat st {};
  if ((errno == ELOOP || errno == ENOTDIR) && ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    error = MoveError::kFolderOnPathIsLink;
  }
  return -1;
}

// The user's name from the password entry, else the number.
std::string UserName(uid_t uid) {
  // sysconf gives -1 where the system names no limit; 16384 bytes then stand in.
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A uid without a password entry is no failure for getpwuid_r: it returns 0 and leaves `found`
  // null, so both are checked.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && *found->pw_name != '\0') {
    return found->pw_name;
  }
  return std::to_string(uid);
}

}  // namespace

// Walks the path one component at a time, each opened relative to the folder before it, so a link
// anywhere on the way fails the whole call. An empty path yields the working folder. A ".." is
// opened like any other name.
std::optional<FolderHandle> FolderHandle::OpenNoFollow(std::string_view path, std::error_code& error) {
  const bool absolute = !path.empty() && path.front() == kPathSeparator;
  int current = ::open(absolute ? "/" : ".", kFolderFlags);
  if (current < 0) {
    error = LastError();
    return std::nullopt;
  }
  FolderHandle handle(current);
  std::size_t at = 0;
  // For "/a//b/" the start is "/", then the names are "", "a", "", "b": empty ones come from
  // leading and doubled separators and are skipped, and the one at the end leaves `at` equal to
  // the size, which stops the loop.
  while (at < path.size()) {
    std::size_t end = path.find(kPathSeparator, at);
    if (end == std::string_view::npos) end = path.size();
    const std::string name(path.substr(at, end - at));
    at = end + 1;
    if (name.empty() || name == ".") continue;
    const int next = OpenComponent(handle.fd_, name, error);
    if (next < 0) return std::nullopt;
    // The assignment closes the parent, which had to stay open until the child was reached through
    // it.
    handle = FolderHandle(next);
  }
  error.clear();
  return handle;
}

std::optional<FolderHandle> FolderHandle::Open(const std::string& path, std::error_code& error) {
  const int fd = ::open(path.c_str(), kFolderFlags);
  if (fd < 0) {
    error = LastError();
    return std::nullopt;
  }
  error.clear();
  return FolderHandle(fd);
}

// The source is left with -1, so its destructor closes nothing and the descriptor has one owner.
FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// An entry that already exists is accepted and keeps its mode; `mode`, less the umask, applies
// only to a new folder. Opening it afterwards is what turns away a link or a plain file of that
// name.
std::optional<FolderHandle> FolderHandle::MakeChild(std::string_view name, std::uint32_t mode,
                                                    std::error_code& error) const {
  const std::string child(name);
  if (::mkdirat(fd_, child.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    error = LastError();
    return std::nullopt;
  }
  const int fd = OpenComponent(fd_, child, error);
  if (fd < 0) return std::nullopt;
  error.clear();
  return FolderHandle(fd);
}

// A missing entry is not an error: `error` stays clear and the info keeps its defaults. A link is
// described itself, not its target.
EntryInfo FolderHandle::Look(std::string_view name, std::error_code& error) const {
  EntryInfo info;
  struct stat st {};
  error.clear();
  if (::fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) error = LastError();
    return info;
  }
  info.kind = S_ISREG(st.st_mode)   ? EntryType::kRegularFile
              : S_ISDIR(st.st_mode) ? EntryType::kFolder
              : S_ISLNK(st.st_mode) ? EntryType::kSymbolicLink
                                    : EntryType::kOther;
  info.identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                               static_cast<std::uint64_t>(st.st_size)};
  info.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  info.owner = static_cast<std::uint32_t>(st.st_uid);
  info.group = static_cast<std::uint32_t>(st.st_gid);
  info.links = static_cast<std::uint64_t>(st.st_nlink);
  return info;
}

std::vector<std::string> FolderHandle::Names(std::error_code& error) const {
  std::vector<std::string> names;
  // The listing gets its own descriptor: closedir() closes it, not ours.
  const int fd = ::openat(fd_, ".", kFolderFlags);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    error = LastError();
    if (fd >= 0) ::close(fd);
    return names;
  }
  // readdir returns null both at the end and on failure; only errno differs, so it is zeroed
  // before each call.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  // Taken before closedir, which may change errno. After a failure the names read so far are still
  // returned.
  error = errno != 0 ? LastError() : std::error_code();
  ::closedir(dir);
  return names;
}

std::uint32_t FolderHandle::MaxNameLength() const {
  const long length = ::fpathconf(fd_, _PC_NAME_MAX);
  return length > 0 ? static_cast<std::uint32_t>(length) : NAME_MAX;
}

// Waits until the lock is free, starting over when a signal interrupts. The lock belongs to the
// open folder, so closing the handle releases it, and it binds only those who also call flock.
std::error_code FolderHandle::Lock() const {
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return LastError();
  }
  return {};
}

// As Lock, but a lock held elsewhere is reported at once as resource_unavailable_try_again.
std::error_code FolderHandle::TryLock() const {
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::make_error_code(std::errc::resource_unavailable_try_again);
    if (errno != EINTR) return LastError();
  }
  return {};
}

// An empty name asks about the folder itself. Ownership is measured against the effective user,
// and a link is judged by its own entry.
Ownership FolderHandle::OwnershipOf(std::string_view name, std::error_code& error) const {
  Ownership ownership;
  struct stat st {};
  const int result = name.empty() ? ::fstat(fd_, &st)
                                  : ::fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW);
  if (result != 0) {
    error = LastError();
    return ownership;
  }
  error.clear();
  ownership.ownedByCaller = st.st_uid == ::geteuid();
  // A group may hold other users, so its write bit counts as much as the world's.
  ownership.othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  ownership.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  ownership.owner = UserName(st.st_uid);
  return ownership;
}

void FolderHandle::Sync() const { ::fsync(fd_); }

// O_NONBLOCK keeps the open from waiting for a writer on a FIFO; the type is then checked on the
// descriptor, so what was checked is what is read.
std::optional<std::string> FolderHandle::ReadFile(std::string_view name, std::error_code& error) const {
  const int fd = ::openat(fd_, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = LastError();
    return std::nullopt;
  }
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISREG(st.st_mode) ? LastError() : make_error_code(MoveError::kNotRegularFile);
    ::close(fd);
    return std::nullopt;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = LastError();
      ::close(fd);
      return std::nullopt;
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  error.clear();
  return bytes;
}

// The bytes go to a temporary file in the same folder, and `name` is touched only by Commit, so a
// failed write leaves the old content in place.
std::error_code FolderHandle::ReplaceFile(std::string_view name, std::span<const std::uint8_t> bytes,
                                          std::uint32_t mode) const {
  std::error_code error;
  auto temp = FolderTempFile::Create(*this, kWriteTempStem, mode, error);
  if (!temp) return error;
  if ((error = temp->WriteAll(bytes))) return error;
  return temp->Commit(name, /*replace=*/true);
}

// With flags 0 unlinkat refuses folders, and a link is removed without touching its target.
std::error_code FolderHandle::RemoveFile(std::string_view name) const {
  return ::unlinkat(fd_, std::string(name).c_str(), 0) == 0 ? std::error_code() : LastError();
}

// Nothing is resolved: "." and ".." stay in the result. If the working folder cannot be read, the
// path comes back still relative, so callers cannot count on a leading separator.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == kPathSeparator) return path;
  std::string folder(PATH_MAX, '\0');
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return path;
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::char_traits<char>::length(folder.c_str()));
  return WithTrailingSeparator(std::move(folder)) + path;
}

// "a/b/c" gives "a/b" and "c"; "/c" keeps its root as "/" and "c"; "c" alone gives an empty folder
// part. A trailing separator leaves the name empty.
std::pair<std::string_view, std::string_view> SplitLastName(std::string_view path) {
  const std::size_t slash = path.find_last_of(kPathSeparator);
  if (slash == std::string_view::npos) return {std::string_view(), path};
  if (slash == 0) return {path.substr(0, 1), path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace drevlin
