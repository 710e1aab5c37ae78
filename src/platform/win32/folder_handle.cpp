#include "platform/folder_handle.h"

#include <windows.h>
// <windows.h> names ReplaceFileW so; the member keeps its own name.
#undef ReplaceFile

#include <utility>

#include "platform/folder_temp_file.h"
#include "platform/move_error.h"
#include "platform/win32/access_list.h"
#include "platform/win32/crt_handle.h"
#include "platform/win32/long_path.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

// How Windows differs from the POSIX version:
// - Entries are reached by the folder's `\\?\` path plus their name (there is
//   no openat). The folder is held open without FILE_SHARE_DELETE, so it
//   cannot be renamed or removed while the handle lives, and names inside it
//   still reach this very folder.
// - A name surrogate (symbolic link, junction, mount point) counts as a
//   link: it is never followed by OpenNoFollow, MakeChild, Look or ReadFile.
//   Other reparse points (cloud files, deduplication, CompactOS) are the
//   files and folders themselves.
// - A relative path is made absolute against the working folder first, and
//   "." and ".." in it are resolved as text by the system.
// - EntryInfo::mode holds the file's read-only, hidden, system and archive
//   attribute bits (what Windows has in place of permission bits); owner and
//   group are 0.
// - MakeChild gives a new folder with a private mode (0700) a protected
//   access list for the user and the system, handed down to what it will
//   hold; any other mode takes its parent's access rules. Sync() does nothing, since every rename is written
//   through (MOVEFILE_WRITE_THROUGH) and every file flushed before it.
// - Lock() locks the hidden file ".drevlin-lock" in the folder (LockFileEx),
//   since a folder handle takes no byte-range lock.

namespace drevlin {

namespace {

constexpr wchar_t kLockFileName[] = L".drevlin-lock";
// A handle with attribute access only takes no part in sharing checks; one
// that may list the folder does, so a rename of the folder (which asks for
// DELETE) fails while it is held without FILE_SHARE_DELETE.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;

// Opens the folder at the `\\?\` path `path` (no trailing '\' unless a
// drive's root) without following it when it is a reparse point, and
// without sharing deletion, so it stays where it is while held.
int OpenFolderNoFollow(const std::wstring& path, std::error_code& error) {
  win32::UniqueHandle folder(::CreateFileW(path.c_str(), kFolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder.Valid()) {
    error = win32::LastErrorCode();
    return -1;
  }
  const auto info = win32::InfoOf(folder.Get());
  if (!info) {
    error = win32::LastErrorCode();
    return -1;
  }
  if (win32::IsNameSurrogate(folder.Get(), *info)) {
    error = MoveError::kFolderOnPathIsLink;
    return -1;
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = std::make_error_code(std::errc::not_a_directory);
    return -1;
  }
  const int fd = win32::AdoptAsDescriptor(std::move(folder));
  if (fd < 0) error = std::make_error_code(std::errc::too_many_files_open);
  return fd;
}

// Where the components of a `\\?\` path begin: after `\\?\X:\` or after
// `\\?\UNC\server\share\`.
std::size_t RootLength(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    std::size_t at = path.find(L'\\', 8);                      // after the server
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

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

std::optional<FolderHandle> FolderHandle::OpenNoFollow(std::string_view path, std::error_code& error) {
  const std::wstring full = win32::LongPath(path.empty() ? std::string_view(".") : path);
  const std::size_t rootLength = RootLength(full);
  // The root (a drive or a share) itself is not checked: it is no link.
  std::wstring at = full.substr(0, rootLength);
  int fd = OpenFolderNoFollow(at, error);
  if (fd < 0) return std::nullopt;
  FolderHandle handle(fd, WithSlash(at));
  // Each component is opened (as itself) while its parent is still held, so
  // none is renamed or replaced by a link between its check and the next.
  std::size_t from = rootLength;
  while (from < full.size()) {
    std::size_t end = full.find(L'\\', from);
    if (end == std::wstring::npos) end = full.size();
    if (end > from) {
      at = full.substr(0, end);
      fd = OpenFolderNoFollow(at, error);
      if (fd < 0) return std::nullopt;
      handle = FolderHandle(fd, WithSlash(at));
    }
    from = end + 1;
  }
  error.clear();
  return handle;
}

std::optional<FolderHandle> FolderHandle::Open(const std::string& path, std::error_code& error) {
  std::wstring full = win32::LongPath(path);
  while (full.size() > RootLength(full) && full.back() == L'\\') full.pop_back();
  win32::UniqueHandle folder(::CreateFileW(full.c_str(), kFolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.Valid()) {
    error = win32::LastErrorCode();
    return std::nullopt;
  }
  const auto info = win32::InfoOf(folder.Get());
  if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = info ? std::make_error_code(std::errc::not_a_directory) : win32::LastErrorCode();
    return std::nullopt;
  }
  const int fd = win32::AdoptAsDescriptor(std::move(folder));
  if (fd < 0) {
    error = std::make_error_code(std::errc::too_many_files_open);
    return std::nullopt;
  }
  error.clear();
  return FolderHandle(fd, WithSlash(std::move(full)));
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      lockFd_(std::exchange(other.lockFd_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    win32::CloseDescriptor(std::exchange(lockFd_, -1));
    win32::CloseDescriptor(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    lockFd_ = std::exchange(other.lockFd_, -1);
  }
  return *this;
}

FolderHandle::~FolderHandle() {
  win32::CloseDescriptor(lockFd_);
  win32::CloseDescriptor(fd_);
}

std::optional<FolderHandle> FolderHandle::MakeChild(std::string_view name, std::uint32_t mode,
                                                    std::error_code& error) const {
  const std::wstring child = path_ + win32::ToWide(name);
  const win32::SecurityDescriptor security = win32::PrivateSecurity(mode, /*folder=*/true);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
  if (!::CreateDirectoryW(child.c_str(), &attributes) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    error = win32::LastErrorCode();
    return std::nullopt;
  }
  const int fd = OpenFolderNoFollow(child, error);
  if (fd < 0) return std::nullopt;
  error.clear();
  return FolderHandle(fd, WithSlash(child));
}

EntryInfo FolderHandle::Look(std::string_view name, std::error_code& error) const {
  EntryInfo info;
  error.clear();
  win32::UniqueHandle entry(::CreateFileW((path_ + win32::ToWide(name)).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr));
  if (!entry.Valid()) {
    if (!IsMissing(::GetLastError())) error = win32::LastErrorCode();
    return info;
  }
  const auto found = win32::InfoOf(entry.Get());
  if (!found) {
    error = win32::LastErrorCode();
    return info;
  }
  const DWORD attributes = found->dwFileAttributes;
  info.kind = win32::IsNameSurrogate(entry.Get(), *found)    ? EntryType::kSymbolicLink
              : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? EntryType::kFolder
              : ::GetFileType(entry.Get()) == FILE_TYPE_DISK   ? EntryType::kRegularFile
                                                               : EntryType::kOther;
  info.identity = win32::FileIdentityOf(entry.Get(), *found);
  info.mode = attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_ARCHIVE);
  info.links = found->nNumberOfLinks;
  return info;
}

std::vector<std::string> FolderHandle::Names(std::error_code& error) const {
  std::vector<std::string> names;
  error.clear();
  WIN32_FIND_DATAW data{};
  const std::wstring pattern = path_ + L'*';
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) error = win32::LastErrorCode();
    return names;
  }
  do {
    const std::wstring_view name(data.cFileName);
    if (name != L"." && name != L"..") names.push_back(win32::FromWide(name));
  } while (::FindNextFileW(find, &data));
  if (::GetLastError() != ERROR_NO_MORE_FILES) error = win32::LastErrorCode();
  ::FindClose(find);
  return names;
}

std::uint32_t FolderHandle::MaxNameLength() const {
  // The system counts UTF-16 units; a name of at most that many UTF-8 bytes
  // has no more units than that, so the same number bounds the bytes safely.
  DWORD longest = 0;
  if (!::GetVolumeInformationByHandleW(win32::HandleOf(fd_), nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) ||
      longest == 0) {
    return 255;
  }
  return static_cast<std::uint32_t>(longest);
}

namespace {

// Locks the folder's lock file with LockFileEx `flags`; the lock lives as
// long as the descriptor kept in `lockFd`.
std::error_code LockFolder(const std::wstring& folder, DWORD flags, int& lockFd) {
  if (lockFd >= 0) return {};
  win32::UniqueHandle file(::CreateFileW((folder + kLockFileName).c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) return win32::LastErrorCode();
  OVERLAPPED whole{};
  if (!::LockFileEx(file.Get(), flags, 0, MAXDWORD, MAXDWORD, &whole)) {
    if (::GetLastError() == ERROR_LOCK_VIOLATION) return std::make_error_code(std::errc::resource_unavailable_try_again);
    return win32::LastErrorCode();
  }
  lockFd = win32::AdoptAsDescriptor(std::move(file));
  return lockFd >= 0 ? std::error_code() : std::make_error_code(std::errc::too_many_files_open);
}

}  // namespace

// Waits for another holder, as flock does.
std::error_code FolderHandle::Lock() const { return LockFolder(path_, LOCKFILE_EXCLUSIVE_LOCK, lockFd_); }

std::error_code FolderHandle::TryLock() const {
  return LockFolder(path_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, lockFd_);
}

void FolderHandle::Sync() const {}

std::optional<std::string> FolderHandle::ReadFile(std::string_view name, std::error_code& error) const {
  // Writers are shared with: the quarantine's own journal is open for
  // appending while its manifest is read.
  win32::UniqueHandle file(::CreateFileW((path_ + win32::ToWide(name)).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) {
    error = win32::LastErrorCode();
    return std::nullopt;
  }
  const auto info = win32::InfoOf(file.Get());
  const bool link = info && win32::IsNameSurrogate(file.Get(), *info);
  if (!info || link || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      ::GetFileType(file.Get()) != FILE_TYPE_DISK) {
    error = !info  ? win32::LastErrorCode()
            : link ? make_error_code(MoveError::kSymbolicLink)
                   : make_error_code(MoveError::kNotRegularFile);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) {
      error = win32::LastErrorCode();
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  error.clear();
  return bytes;
}

std::error_code FolderHandle::ReplaceFile(std::string_view name, std::span<const std::uint8_t> bytes,
                                          std::uint32_t mode) const {
  std::error_code error;
  auto temp = FolderTempFile::Create(*this, kWriteTempStem, mode, error);
  if (!temp) return error;
  if ((error = temp->WriteAll(bytes))) return error;
  return temp->Commit(name, /*replace=*/true);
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

std::error_code FolderHandle::RemoveFile(std::string_view name) const {
  return ::DeleteFileW((path_ + win32::ToWide(name)).c_str()) ? std::error_code() : win32::LastErrorCode();
}

// The folder's own handle may not read its access list: the entry is
// opened again for that, as itself, and must be the folder held.
Ownership FolderHandle::OwnershipOf(std::string_view name, std::error_code& error) const {
  std::wstring path = path_ + win32::ToWide(name);
  if (name.empty() && path.size() > RootLength(path)) path.pop_back();
  win32::UniqueHandle entry(::CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr));
  if (!entry.Valid()) {
    error = win32::LastErrorCode();
    return {};
  }
  if (name.empty()) {
    const auto held = win32::InfoOf(win32::HandleOf(fd_));
    const auto opened = win32::InfoOf(entry.Get());
    if (!held || !opened || win32::IdentityOf(*held) != win32::IdentityOf(*opened)) {
      error = MoveError::kNotTheRatedFile;
      return {};
    }
  }
  return win32::OwnershipOfHandle(entry.Get(), error);
}

}  // namespace drevlin
