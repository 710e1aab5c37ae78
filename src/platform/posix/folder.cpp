/*
 * Works on folders through open descriptors, so renaming a folder or swapping a link on its path
 * cannot redirect later steps. Open and OpenNoFollow get a descriptor by path, and Adopt wraps it
 * with the device and inode that fstat reports. Child folders, looks, reads and removals then go
 * through calls relative to that descriptor, while locking and syncing act on the descriptor
 * itself. System failures are read from errno through Failed. The functions at the end need no
 * open folder and work from a path alone.
 */
#include "platform/folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include "platform/error_code.h"
#include "platform/folder_temp_file.h"
#include "platform/path_separator.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/folder_native.h"

namespace drevlin {

namespace {

using posix::LastError;

// Every folder is opened this way: it must be a folder (so no device or
// FIFO is ever opened on the way), and no descriptor leaks into a child.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

// Reads errno, so it has to come right after the call that failed, before anything else can change
// it.
Error Failed(Operation operation, std::string_view path = {}) {
  return Error::System(LastError(), operation, std::string(path));
}

// Inode numbers are unique only within one device, so both are needed to tell folders apart.
FolderId IdOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Opens one component below `parent` without following it. A link fails
// with ELOOP or ENOTDIR depending on the kernel; both are told apart from a
// plain file by looking at the entry itself.
int OpenComponent(int parent, const std::string& name, Error& error) {
  // O_NOFOLLOW guards only the last part of a path, so `name` must be a single component.
  const int fd = ::openat(parent, name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd >= 0) return fd;
  error = Failed(Operation::kOpen, name);
  struct stat st {};
  if ((errno == ELOOP || errno == ENOTDIR) && ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    error = Error::Of(ErrorKind::kFolderOnPathIsLink, Operation::kOpen, name);
  }
  return -1;
}

// The user's name from the password entry, else the number.
std::string UserName(uid_t uid) {
  // sysconf gives -1 when it knows no limit; 16384 bytes are used then.
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 even when the user has no entry, and only `found` staying null shows it.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && *found->pw_name != '\0') {
    return found->pw_name;
  }
  return std::to_string(uid);
}

}  // namespace

Folder::Folder() = default;
Folder::Folder(std::unique_ptr<Native> native, FolderId id) : native_(std::move(native)), id_(id) {}
Folder::Folder(Folder&& other) noexcept = default;
Folder& Folder::operator=(Folder&& other) noexcept = default;
Folder::~Folder() = default;

// Afterwards the methods that go through native_ must not be called, since it is null; the same
// holds for a folder that was moved from. The id stays.
void Folder::Close() { native_.reset(); }

namespace {

// Takes over the folder descriptor `fd`.
Result<Folder> Adopt(int fd, std::string_view name) {
  // The handle takes the descriptor before fstat is tried, so the early return needs no close of
  // its own.
  auto native = std::make_unique<Folder::Native>();
  native->handle = SystemHandle(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Failed(Operation::kOpen, name);
  return Folder(std::move(native), IdOf(st));
}

}  // namespace

Result<Folder> Folder::Open(const std::string& path, Hold) {
  // Links anywhere on the path are followed here, unlike in OpenNoFollow.
  const int fd = ::open(path.c_str(), kFolderFlags);
  if (fd >= 0) return Adopt(fd, path);
  if (errno != ENAMETOOLONG) return Failed(Operation::kOpen, path);
  // Longer than the system takes in one call: one name at a time.
  auto at = Open(!path.empty() && path[0] == '/' ? "/" : ".");
  // Empty parts are skipped: "/a//b" starts at "/", then opens "a" and "b". Each step is a short
  // lookup relative to the folder before it, so the length of the whole path no longer matters.
  std::size_t start = 0;
  while (at && start < path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) at = at->OpenFolder(path.substr(start, end - start));
    start = end + 1;
  }
  if (!at) return std::move(at).error().At(path);
  return at;
}

Result<Folder> Folder::OpenNoFollow(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == kPathSeparator;
  // Neither "/" nor "." can be a link, so the top is opened plainly. An empty path opens the
  // current folder.
  const int top = ::open(absolute ? "/" : ".", kFolderFlags);
  if (top < 0) return Failed(Operation::kOpen, path);
  auto folder = Adopt(top, path);
  std::size_t at = 0;
  while (folder && at < path.size()) {
    std::size_t end = path.find(kPathSeparator, at);
    if (end == std::string_view::npos) end = path.size();
    const std::string name(path.substr(at, end - at));
    at = end + 1;
    // ".." is not skipped: it is opened like other names and leads to the parent of the folder
    // really reached, not to the text before it.
    if (name.empty() || name == ".") continue;
    Error error;
    // The folder reached so far stays open until the next one is adopted, as the lookup is
    // relative to it.
    const int next = OpenComponent(folder->Handle().Fd(), name, error);
    if (next < 0) return std::move(error).At(std::string(path));
    folder = Adopt(next, path);
  }
  return folder;
}

Result<Folder> Folder::OpenFolder(const std::string& name, Links links) const {
  // A refused link comes back as the plain system error here, not as kFolderOnPathIsLink as from
  // OpenComponent.
  const int fd = ::openat(native_->Fd(), name.c_str(), kFolderFlags | (links == Links::kFollow ? 0 : O_NOFOLLOW));
  if (fd < 0) return Failed(Operation::kOpen, name);
  return Adopt(fd, name);
}

Result<Folder> Folder::MakeChild(std::string_view name, std::uint32_t mode) const {
  const std::string child(name);
  // An entry already there is let through, and OpenComponent decides: a folder is opened with its
  // mode unchanged, while a link or a plain file fails. A new folder gets `mode` less what the
  // umask takes away.
  if (::mkdirat(native_->Fd(), child.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    return Failed(Operation::kCreate, name);
  }
  Error error;
  const int fd = OpenComponent(native_->Fd(), child, error);
  if (fd < 0) return error;
  return Adopt(fd, name);
}

// Both folders share one open file description, and with it the flock lock and the position
// reached in listing; a duplicate is no second, independent locker.
Result<Folder> Folder::Duplicate() const {
  // A duplicate, not "." opened again: that would need the right to search
  // the folder, which listing it does not.
  const int fd = ::fcntl(native_->Fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Failed(Operation::kOpen);
  auto native = std::make_unique<Native>();
  native->handle = SystemHandle(fd);
  return Folder(std::move(native), id_);
}

Result<EntryInfo> Folder::Look(std::string_view name) const {
  EntryInfo info;
  struct stat st {};
  if (::fstatat(native_->Fd(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // A missing name is an answer, not a failure: the EntryInfo comes back as it was default-made.
    if (errno == ENOENT) return info;
    return Failed(Operation::kOpen, name);
  }
  info.kind = posix::KindOfMode(st.st_mode);
  info.identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                               static_cast<std::uint64_t>(st.st_size)};
  // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type,
  // which `kind` holds.
  info.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  info.owner = static_cast<std::uint32_t>(st.st_uid);
  info.group = static_cast<std::uint32_t>(st.st_gid);
  info.links = static_cast<std::uint64_t>(st.st_nlink);
  // Nanoseconds since the epoch: 2 s and 5 ns give 2'000'000'005.
  info.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return info;
}

// Follows a link, unlike Look: a link to a folder is reported as a folder, and one whose target is
// gone is an error.
Result<EntryKind> Folder::TypeOf(const std::string& name) const {
  struct stat st {};
  if (::fstatat(native_->Fd(), name.c_str(), &st, 0) != 0) return Failed(Operation::kOpen, name);
  return posix::KindOfMode(st.st_mode);
}

Result<Ownership> Folder::OwnershipOf(std::string_view name) const {
  Ownership ownership;
  struct stat st {};
  // An empty name asks about the open folder itself; otherwise the entry is judged without
  // following a link.
  const int result = name.empty() ? ::fstat(native_->Fd(), &st)
                                  : ::fstatat(native_->Fd(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW);
  if (result != 0) return Failed(Operation::kOpen, name);
  ownership.ownedByCaller = st.st_uid == ::geteuid();
  // A group may hold other users, so its write bit counts as much as the world's.
  ownership.othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  ownership.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  ownership.owner = UserName(st.st_uid);
  return ownership;
}

std::uint32_t Folder::MaxNameLength() const {
  // fpathconf gives -1 both on failure and when there is no limit, so NAME_MAX stands in for
  // either.
  const long length = ::fpathconf(native_->Fd(), _PC_NAME_MAX);
  return length > 0 ? static_cast<std::uint32_t>(length) : NAME_MAX;
}

// Waits until the lock is free, starting over when a signal interrupts. flock is advisory: it
// holds back only those who also ask for it. The kernel drops it once the last descriptor sharing
// this open is closed.
Status Folder::Lock() const {
  while (::flock(native_->Fd(), LOCK_EX) != 0) {
    if (errno != EINTR) return Failed(Operation::kLock);
  }
  return {};
}

Status Folder::TryLock() const {
  while (::flock(native_->Fd(), LOCK_EX | LOCK_NB) != 0) {
    // Held by someone else is told apart from a real failure by its own portable code, which
    // callers can compare against.
    if (errno == EWOULDBLOCK) return Error::System(std::make_error_code(std::errc::resource_unavailable_try_again), Operation::kLock);
    if (errno != EINTR) return Failed(Operation::kLock);
  }
  return {};
}

// Flushes the folder's entries, so that names added, renamed or removed in it last through a
// crash; syncing a file does not promise that for its name.
void Folder::Sync() const { ::fsync(native_->Fd()); }

Result<std::string> Folder::ReadFile(std::string_view name) const {
  SystemHandle file(
      ::openat(native_->Fd(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.Valid()) return Failed(Operation::kRead, name);
  const int fd = posix::FdOf(file);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Failed(Operation::kRead, name);
  // Checked on the open descriptor, so the file tested is the one read. The open did not block, so
  // a FIFO gets as far as this refusal instead of hanging.
  if (!S_ISREG(st.st_mode)) return Error::Of(ErrorKind::kNotRegularFile, Operation::kRead, std::string(name));
  std::string bytes;
  char chunk[65536];
  for (;;) {
    // Reads until the end is met rather than trusting the size from fstat, which may be out of
    // date if the file grows meanwhile.
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(Operation::kRead, name);
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

Status Folder::RemoveFile(std::string_view name) const {
  // With flags 0 a folder is refused, and a link is removed itself, not its target. A missing name
  // is an error.
  if (::unlinkat(native_->Fd(), std::string(name).c_str(), 0) != 0) return Failed(Operation::kRemove, name);
  return {};
}

Result<FolderId> IdentifyFolder(const std::string& path) {
  struct stat st {};
  // Follows links as Open does, so the id can be compared with that of a folder opened by the same
  // path.
  if (::stat(path.c_str(), &st) != 0) return Failed(Operation::kOpen, path);
  if (!S_ISDIR(st.st_mode)) return Error::System(std::make_error_code(std::errc::not_a_directory), Operation::kOpen, path);
  return IdOf(st);
}

// Joins text only: in "/w", "../x" becomes "/w/../x" and an empty path becomes "/w/". Nothing
// checks that the result exists.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == kPathSeparator) return path;
  std::string folder(PATH_MAX, '\0');
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    // ERANGE means just that the buffer is too small; on other errors the path goes back as given,
    // still relative.
    if (errno != ERANGE) return path;
    folder.resize(folder.size() * 2);
  }
  // Built anew at its exact size: the result is kept per record, and the
  // working folder's buffer would carry PATH_MAX bytes with each.
  const std::string_view current(folder.c_str());
  std::string absolute;
  absolute.reserve(current.size() + 1 + path.size());
  absolute += current;
  if (absolute.empty() || absolute.back() != kPathSeparator) absolute += kPathSeparator;
  absolute += path;
  return absolute;
}

// "/a/b" gives "/a" and "b", "/b" gives "/" and "b", "b" gives an empty folder and "b", and "a/"
// gives "a" and an empty name. The parts point into the caller's text, which must outlive them.
std::pair<std::string_view, std::string_view> SplitLastName(std::string_view path) {
  const std::size_t slash = path.find_last_of(kPathSeparator);
  if (slash == std::string_view::npos) return {std::string_view(), path};
  if (slash == 0) return {path.substr(0, 1), path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace drevlin
