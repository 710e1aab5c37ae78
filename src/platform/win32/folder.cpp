#include "platform/folder.h"

#include <windows.h>

#include <utility>

#include "platform/win32/access_list.h"
#include "platform/win32/file_info.h"
#include "platform/win32/folder_native.h"
#include "platform/win32/long_path.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

// How Windows differs from the POSIX version:
// - Entries are reached by the folder's `\\?\` path plus their name (there is
//   no openat). A folder held pinned is held without FILE_SHARE_DELETE, so it
//   cannot be renamed or removed while held and names inside it still reach
//   this very folder; one held shared (the walk's) hinders no other program,
//   and once renamed is no longer reached under the old path (the walk's
//   identity checks then record it as unreadable).
// - ".." is the path's parent, not the folder's: for a folder entered through
//   a junction, the folder holding the junction, the one the walk came from.
// - A name surrogate (symbolic link, junction, mount point) counts as a link:
//   it is never followed by OpenNoFollow, MakeChild, Look or ReadFile. Other
//   reparse points (cloud files, deduplication, CompactOS) are the files and
//   folders themselves.
// - A relative path is made absolute against the working folder first, and
//   "." and ".." in it are resolved as text by the system.
// - EntryInfo::mode holds the file's read-only, hidden, system and archive
//   attribute bits (what Windows has in place of permission bits); owner and
//   group are 0.
// - MakeChild gives a new folder with a private mode (0700) a protected
//   access list for the user and the system, handed down to what it will
//   hold; any other mode takes its parent's access rules. Sync() does
//   nothing, since every rename is written through (MOVEFILE_WRITE_THROUGH)
//   and every file flushed before it.
// - Lock() locks the hidden file ".drevlin-lock" in the folder (LockFileEx).
// - No folder lies on a kernel file system.

namespace drevlin {

namespace {

constexpr wchar_t kLockFileName[] = L".drevlin-lock";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A handle with attribute access only takes no part in sharing checks; one
// that may list the folder does, so a rename of the folder (which asks for
// DELETE) fails while it is held without FILE_SHARE_DELETE.
constexpr DWORD kPinnedAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;

Error Failed(Operation operation, std::string_view name = {}) {
  return Error::System(win32::LastErrorCode(), operation, std::string(name));
}

Error Failed(std::errc code, Operation operation, std::string_view name = {}) {
  return Error::System(std::make_error_code(code), operation, std::string(name));
}

// Where the components of a `\\?\` path begin: after `\\?\X:\` or after
// `\\?\UNC\server\share\`.
std::size_t RootLength(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    std::size_t at = path.find(L'\\', 8);                         // after the server
    if (at != std::wstring::npos) at = path.find(L'\\', at + 1);  // after the share
    return at == std::wstring::npos ? path.size() : at + 1;
  }
  const std::size_t at = path.find(L'\\', 4);
  return at == std::wstring::npos ? path.size() : at + 1;
}

std::wstring WithSlash(std::wstring path) {
  if (path.empty() || path.back() != L'\\') path += L'\\';
  return path;
}

// A `\\?\` path as CreateFileW opens the folder: a drive's or share's root
// with its '\', any other folder without it.
std::wstring Unslashed(std::wstring path) {
  while (path.size() > RootLength(path) && path.back() == L'\\') path.pop_back();
  return path;
}

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// Opens the folder at the `\\?\` path `path` as `hold` asks. With
// Links::kNoFollow a name surrogate is not followed but refused with
// kFolderOnPathIsLink. Nothing but a folder is taken.
Result<Folder> OpenAt(const std::wstring& path, Hold hold, Links links, std::string_view name) {
  const std::wstring at = Unslashed(path);
  const bool pinned = hold == Hold::kPinned;
  win32::UniqueHandle folder(::CreateFileW(
      at.c_str(), pinned ? kPinnedAccess : FILE_READ_ATTRIBUTES, pinned ? FILE_SHARE_READ | FILE_SHARE_WRITE : kShareAll,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (links == Links::kNoFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
  if (!folder.Valid()) return Failed(Operation::kOpen, name);
  const auto info = win32::InfoOf(folder.Get());
  if (!info) return Failed(Operation::kOpen, name);
  if (links == Links::kNoFollow && win32::IsNameSurrogate(folder.Get(), *info)) {
    return Error::Of(ErrorKind::kFolderOnPathIsLink, Operation::kOpen, std::string(name));
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return Failed(std::errc::not_a_directory, Operation::kOpen, name);
  }
  FolderId id = win32::FileIdentityOf(folder.Get(), *info);
  id.size = 0;
  auto native = std::make_unique<Folder::Native>();
  native->handle = win32::Own(std::move(folder));
  native->path = WithSlash(at);
  native->hold = hold;
  return Folder(std::move(native), id);
}

}  // namespace

Folder::Folder() = default;
Folder::Folder(std::unique_ptr<Native> native, FolderId id) : native_(std::move(native)), id_(id) {}
Folder::Folder(Folder&& other) noexcept = default;
Folder& Folder::operator=(Folder&& other) noexcept = default;
Folder::~Folder() = default;

void Folder::Close() { native_.reset(); }

Result<Folder> Folder::Open(const std::string& path, Hold hold) {
  return OpenAt(win32::LongPath(path), hold, Links::kFollow, path);
}

Result<Folder> Folder::OpenNoFollow(std::string_view path) {
  const std::wstring full = win32::LongPath(path.empty() ? std::string_view(".") : path);
  const std::size_t rootLength = RootLength(full);
  // The root (a drive or a share) itself is not checked: it is no link.
  auto folder = OpenAt(full.substr(0, rootLength), Hold::kPinned, Links::kNoFollow, path);
  // Each component is opened (as itself) while its parent is still held, so
  // none is renamed or replaced by a link between its check and the next.
  std::size_t from = rootLength;
  while (folder && from < full.size()) {
    std::size_t end = full.find(L'\\', from);
    if (end == std::wstring::npos) end = full.size();
    if (end > from) folder = OpenAt(full.substr(0, end), Hold::kPinned, Links::kNoFollow, path);
    from = end + 1;
  }
  return folder;
}

Result<Folder> Folder::OpenFolder(const std::string& name, Links links) const {
  const std::wstring& path = native_->path;
  if (links == Links::kNoFollow && name != "..") {
    // A name surrogate (link, junction, mount point) is not entered when the
    // listing called the entry a plain folder. The entry's own reparse tag:
    // other reparse points (cloud and deduplicated folders) are the folders
    // themselves and are entered.
    WIN32_FIND_DATAW found{};
    const HANDLE find = ::FindFirstFileExW((path + win32::ToWide(name)).c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find != INVALID_HANDLE_VALUE) {
      ::FindClose(find);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(found.dwReserved0)) {
        return Failed(std::errc::not_a_directory, Operation::kOpen, name);
      }
    }
  }
  if (name != "..") return OpenAt(path + win32::ToWide(name), native_->hold, Links::kFollow, name);
  if (path.size() <= RootLength(path)) return Failed(std::errc::no_such_file_or_directory, Operation::kOpen, name);
  const std::size_t cut = path.find_last_of(L'\\', path.size() - 2);
  return OpenAt(path.substr(0, cut + 1), native_->hold, Links::kFollow, name);
}

Result<Folder> Folder::MakeChild(std::string_view name, std::uint32_t mode) const {
  const std::wstring child = native_->path + win32::ToWide(name);
  const win32::SecurityDescriptor security = win32::PrivateSecurity(mode, /*folder=*/true);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
  if (!::CreateDirectoryW(child.c_str(), &attributes) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return Failed(Operation::kCreate, name);
  }
  return OpenAt(child, Hold::kPinned, Links::kNoFollow, name);
}

Result<Folder> Folder::Duplicate() const {
  auto again = OpenAt(native_->path, native_->hold, Links::kFollow, {});
  if (again && again->Id() != id_) return Failed(std::errc::no_such_file_or_directory, Operation::kOpen);
  return again;
}

Result<EntryInfo> Folder::Look(std::string_view name) const {
  EntryInfo info;
  win32::UniqueHandle entry(::CreateFileW((native_->path + win32::ToWide(name)).c_str(), FILE_READ_ATTRIBUTES,
                                          kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!entry.Valid()) {
    if (IsMissing(::GetLastError())) return info;
    return Failed(Operation::kOpen, name);
  }
  const auto found = win32::InfoOf(entry.Get());
  if (!found) return Failed(Operation::kOpen, name);
  const DWORD attributes = found->dwFileAttributes;
  info.kind = win32::IsNameSurrogate(entry.Get(), *found)  ? EntryKind::kLink
              : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kFolder
              : ::GetFileType(entry.Get()) == FILE_TYPE_DISK ? EntryKind::kFile
                                                             : EntryKind::kOther;
  info.identity = win32::FileIdentityOf(entry.Get(), *found);
  info.mode = attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_ARCHIVE);
  info.links = found->nNumberOfLinks;
  info.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(found->ftLastWriteTime.dwHighDateTime) << 32) |
                                            found->ftLastWriteTime.dwLowDateTime);
  return info;
}

Result<EntryKind> Folder::TypeOf(const std::string& name) const {
  // No access asked for: the entry is typed, never opened for reading.
  win32::UniqueHandle entry(::CreateFileW((native_->path + win32::ToWide(name)).c_str(), FILE_READ_ATTRIBUTES,
                                          kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry.Valid()) return Failed(Operation::kOpen, name);
  const auto info = win32::InfoOf(entry.Get());
  if (!info) return Failed(Operation::kOpen, name);
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::kFolder;
  return ::GetFileType(entry.Get()) == FILE_TYPE_DISK ? EntryKind::kFile : EntryKind::kOther;
}

// The folder's own handle may not read its access list: the entry is
// opened again for that, as itself, and must be the folder held.
Result<Ownership> Folder::OwnershipOf(std::string_view name) const {
  std::wstring path = native_->path + win32::ToWide(name);
  if (name.empty()) path = Unslashed(std::move(path));
  win32::UniqueHandle entry(::CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr));
  if (!entry.Valid()) return Failed(Operation::kOpen, name);
  if (name.empty()) {
    const auto opened = win32::InfoOf(entry.Get());
    FolderId id = opened ? win32::FileIdentityOf(entry.Get(), *opened) : FolderId{};
    id.size = 0;
    if (!opened || id != id_) return Error::Of(ErrorKind::kNotTheRatedFile, Operation::kOpen);
  }
  std::error_code error;
  Ownership ownership = win32::OwnershipOfHandle(entry.Get(), error);
  if (error) return Error::System(error, Operation::kOpen, std::string(name));
  return ownership;
}

bool Folder::OnKernelFileSystem() const { return false; }

std::uint32_t Folder::MaxNameLength() const {
  // The system counts UTF-16 units; a name of at most that many UTF-8 bytes
  // has no more units than that, so the same number bounds the bytes safely.
  DWORD longest = 0;
  if (!::GetVolumeInformationByHandleW(win32::Raw(native_->handle), nullptr, 0, nullptr, &longest, nullptr, nullptr,
                                       0) ||
      longest == 0) {
    return 255;
  }
  return static_cast<std::uint32_t>(longest);
}

namespace {

// Locks the folder's lock file with LockFileEx `flags`; the lock lives as
// long as the handle kept in `lock`.
Status LockFolder(const std::wstring& folder, DWORD flags, SystemHandle& lock) {
  if (lock.Valid()) return {};
  win32::UniqueHandle file(::CreateFileW((folder + kLockFileName).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
  if (!file.Valid()) return Failed(Operation::kLock);
  OVERLAPPED whole{};
  if (!::LockFileEx(file.Get(), flags, 0, MAXDWORD, MAXDWORD, &whole)) {
    if (::GetLastError() == ERROR_LOCK_VIOLATION) return Failed(std::errc::resource_unavailable_try_again, Operation::kLock);
    return Failed(Operation::kLock);
  }
  lock = win32::Own(std::move(file));
  return {};
}

}  // namespace

// Waits for another holder, as flock does.
Status Folder::Lock() const { return LockFolder(native_->path, LOCKFILE_EXCLUSIVE_LOCK, native_->lock); }

Status Folder::TryLock() const {
  return LockFolder(native_->path, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, native_->lock);
}

void Folder::Sync() const {}

Result<std::string> Folder::ReadFile(std::string_view name) const {
  // Writers are shared with: the quarantine's own journal is open for
  // appending while its manifest is read.
  win32::UniqueHandle file(::CreateFileW((native_->path + win32::ToWide(name)).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) return Failed(Operation::kRead, name);
  const auto info = win32::InfoOf(file.Get());
  if (!info) return Failed(Operation::kRead, name);
  if (win32::IsNameSurrogate(file.Get(), *info)) {
    return Error::Of(ErrorKind::kSymbolicLink, Operation::kRead, std::string(name));
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || ::GetFileType(file.Get()) != FILE_TYPE_DISK) {
    return Error::Of(ErrorKind::kNotRegularFile, Operation::kRead, std::string(name));
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) return Failed(Operation::kRead, name);
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  return bytes;
}

Status Folder::RemoveFile(std::string_view name) const {
  if (!::DeleteFileW((native_->path + win32::ToWide(name)).c_str())) return Failed(Operation::kRemove, name);
  return {};
}

Result<FolderId> IdentifyFolder(const std::string& path) {
  auto folder = Folder::Open(path);
  if (!folder) return std::move(folder).error();
  return folder->Id();
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Absolute: "X:\..." and "\\server\share\...". A path from the current
// drive's root ("\dir") gets that drive; anything else the working folder.
std::string AbsolutePath(const std::string& path) {
  const bool driveAbsolute = path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2]);
  const bool unc = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  if (driveAbsolute || unc) return path;
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  folder.resize(::GetCurrentDirectoryW(size, folder.data()));
  if (folder.empty()) return path;
  const std::string current = win32::FromWide(folder);
  if (!path.empty() && IsSeparator(path[0])) return current.substr(0, 2) + path;
  return current + (IsSeparator(current.back()) ? "" : "\\") + path;
}

// Either separator splits; a drive's root keeps its '\' ("C:\x" -> "C:\", "x").
std::pair<std::string_view, std::string_view> SplitLastName(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos) return {std::string_view(), path};
  if (slash == 0 || (slash == 2 && path[1] == ':')) return {path.substr(0, slash + 1), path.substr(slash + 1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace drevlin
