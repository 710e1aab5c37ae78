#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_identity.h"

namespace drevlin {

enum class EntryType : std::uint8_t { kMissing, kRegularFile, kFolder, kSymbolicLink, kOther };

// What one folder entry itself is; a symbolic link is described, not followed.
struct EntryInfo {
  EntryType kind = EntryType::kMissing;
  FileIdentity identity;     // device, file number and size
  std::uint32_t mode = 0;    // permission bits with setuid, setgid and sticky (07777)
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t links = 0;   // hard links to the file
};

// Who owns the folder itself (name empty) or its entry `name`, not following a link, and whether
// anyone but the owner may write to it.
struct Ownership {
  bool ownedByCaller = false;
  bool othersMayWrite = false;
  std::string owner;      // user name, else the number / SID text
  std::uint32_t mode = 0; // permission bits on POSIX, 0 on Windows
};

// An open folder. Operations on names inside it act on this very folder,
// whatever happens to the path that reached it meanwhile. Closed when the
// object goes away.
class FolderHandle {
 public:
  // Opens the folder at `path` (relative to the working folder unless it
  // starts with the separator) without following a symbolic link in any of
  // its components: a link on the way fails with
  // MoveError::kFolderOnPathIsLink.
  static std::optional<FolderHandle> OpenNoFollow(std::string_view path, std::error_code& error);
  // Opens the folder at `path`, following links (a home folder may well be
  // reached through one).
  static std::optional<FolderHandle> Open(const std::string& path, std::error_code& error);

  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle();

  // The folder `name` inside this one, made with `mode` (less the umask)
  // when missing; a symbolic link of that name is not followed.
  std::optional<FolderHandle> MakeChild(std::string_view name, std::uint32_t mode, std::error_code& error) const;

  // The entry `name`, without following a link; kind kMissing (and no error)
  // when there is none.
  EntryInfo Look(std::string_view name, std::error_code& error) const;
  // Every name in the folder but "." and "..".
  std::vector<std::string> Names(std::error_code& error) const;
  // The longest name the folder's file system takes, in bytes.
  std::uint32_t MaxNameLength() const;
  // Takes an exclusive lock on the folder, held until the handle closes, so
  // that two programs never work in it at once. Waits for another holder.
  std::error_code Lock() const;
  // The same lock without waiting: std::errc::resource_unavailable_try_again
  // while another holder has it.
  std::error_code TryLock() const;
  Ownership OwnershipOf(std::string_view name, std::error_code& error) const;
  void Sync() const;

  // The whole regular file `name`, never read through a link. ENOENT when
  // there is none.
  std::optional<std::string> ReadFile(std::string_view name, std::error_code& error) const;
  // Replaces `name` whole with `bytes`: a temporary file is written,
  // flushed and renamed over it, so a crash leaves the old file or the new
  // one, never a mix, and a link of that name is replaced, not followed.
  std::error_code ReplaceFile(std::string_view name, std::span<const std::uint8_t> bytes, std::uint32_t mode) const;

  // Removes the entry `name` that is not a folder (a link itself, never
  // what it points to).
  std::error_code RemoveFile(std::string_view name) const;

  int Descriptor() const { return fd_; }
#ifdef _WIN32
  // The `\\?\` path, ending in '\', of the folder the handle holds.
  const std::wstring& LongPath() const { return path_; }
#endif

 private:
  explicit FolderHandle(int fd) : fd_(fd) {}
  int fd_ = -1;
#ifdef _WIN32
  // Windows opens nothing relative to a handle: the folder's `\\?\` path,
  // ending in '\', reaches its entries (fd_ then holds the folder's handle
  // as a C runtime descriptor, which keeps the folder from being renamed).
  FolderHandle(int fd, std::wstring path) : fd_(fd), path_(std::move(path)) {}
  std::wstring path_;
  // A folder handle takes no byte-range lock: Lock() locks a file in the
  // folder instead, held open here until the handle closes.
  mutable int lockFd_ = -1;
#endif
};

// `path` made absolute against the working folder (without resolving
// links or dot components); unchanged when it already is.
std::string AbsolutePath(const std::string& path);

// The folder and the last name of `path`: "a/b/c" -> "a/b", "c"; "c" -> "", "c".
std::pair<std::string_view, std::string_view> SplitLastName(std::string_view path);

}  // namespace drevlin
