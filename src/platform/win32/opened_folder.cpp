#include <windows.h>

#include <utility>

#include "platform/attributes.h"
#include "platform/folder_listing.h"
#include "platform/win32/crt_handle.h"
#include "platform/win32/folder_identity.h"
#include "platform/win32/long_path.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

// Windows differs from the POSIX walk in three ways: entries are reached by
// the folder's full `\\?\` path plus their name (there is no openat), so a
// folder renamed while it is walked is no longer reached under the old path
// (the walk's identity checks then record it as unreadable); ".." is the
// path's parent, not the folder's, which for a folder entered through a
// junction is the folder holding the junction, the one the walk came from;
// and no folder lies on a kernel file system.

namespace drevlin {

namespace {

bool IsRoot(const std::wstring& withSlash) {
  return withSlash.size() >= 3 && withSlash[withSlash.size() - 2] == L':' && withSlash.back() == L'\\';
}

// Opens the folder at a `\\?\` path ending in '\' (links and junctions
// followed), asking for no access beyond its attributes and sharing
// everything, so no other program is hindered.
win32::UniqueHandle OpenFolderHandle(const std::wstring& withSlash, std::error_code& error) {
  // A drive's root opens with its '\'; any other folder without it.
  const std::wstring path = IsRoot(withSlash) ? withSlash : withSlash.substr(0, withSlash.size() - 1);
  win32::UniqueHandle folder(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.Valid()) error = win32::LastErrorCode();
  return folder;
}

}  // namespace

std::optional<OpenedFolder> OpenedFolder::Open(const std::string& path, std::error_code& error) {
  std::wstring full = win32::LongPath(path);
  if (full.empty() || full.back() != L'\\') full += L'\\';
  error.clear();
  win32::UniqueHandle handle = OpenFolderHandle(full, error);
  if (!handle.Valid()) return std::nullopt;
  const auto info = win32::InfoOf(handle.Get());
  if (!info) {
    error = win32::LastErrorCode();
    return std::nullopt;
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = std::make_error_code(std::errc::not_a_directory);
    return std::nullopt;
  }
  const FileIdentity identity = win32::IdentityOf(*info);
  const int fd = win32::AdoptAsDescriptor(std::move(handle));
  if (fd < 0) {
    error = std::make_error_code(std::errc::too_many_files_open);
    return std::nullopt;
  }
  OpenedFolder folder(fd, FolderId{identity.device, identity.inode});
  folder.path_ = std::move(full);
  return folder;
}

OpenedFolder::OpenedFolder(OpenedFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), id_(other.id_), path_(std::move(other.path_)) {}

OpenedFolder& OpenedFolder::operator=(OpenedFolder&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    id_ = other.id_;
    path_ = std::move(other.path_);
  }
  return *this;
}

OpenedFolder::~OpenedFolder() { Close(); }

void OpenedFolder::Close() {
  win32::CloseDescriptor(std::exchange(fd_, -1));
}

std::optional<OpenedFolder> OpenedFolder::OpenFolder(const std::string& name, std::error_code& error,
                                                     bool followLink) const {
  if (!followLink && name != "..") {
    // A name surrogate (link, junction, mount point) is not entered when the
    // listing called the entry a plain folder.
    // The entry's own reparse tag: other reparse points (cloud and
    // deduplicated folders) are the folders themselves and are entered.
    WIN32_FIND_DATAW found{};
    const HANDLE find = ::FindFirstFileExW((path_ + win32::ToWide(name)).c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find != INVALID_HANDLE_VALUE) {
      ::FindClose(find);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(found.dwReserved0)) {
        error = std::make_error_code(std::errc::not_a_directory);
        return std::nullopt;
      }
    }
  }
  if (name != "..") return Open(win32::FromWide(path_) + name, error);
  if (IsRoot(path_)) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return std::nullopt;
  }
  const std::size_t cut = path_.find_last_of(L'\\', path_.size() - 2);
  return Open(win32::FromWide(path_.substr(0, cut + 1)), error);
}

// Windows gives no position to come back to: a listing opened again at a
// mark skips that many entries.
struct FolderListing::Stream {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
  bool pending = false;  // `data` holds an entry not yet given
  std::uint64_t mark = 0;
  ~Stream() {
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
  }
};

FolderListing::FolderListing(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
FolderListing::FolderListing(FolderListing&& other) noexcept = default;
FolderListing& FolderListing::operator=(FolderListing&& other) noexcept = default;
FolderListing::~FolderListing() = default;

std::optional<FolderListing> FolderListing::Open(const OpenedFolder& folder, std::error_code& error,
                                                 std::uint64_t mark) {
  error.clear();
  auto stream = std::make_unique<Stream>();
  const std::wstring pattern = folder.path_ + L'*';
  stream->find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &stream->data, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
  if (stream->find == INVALID_HANDLE_VALUE) {
    // An empty folder (a drive's root has no "." entry) lists as empty.
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
      error = win32::LastErrorCode();
      return std::nullopt;
    }
  } else {
    stream->pending = true;
  }
  FolderListing listing(std::move(stream));
  FolderEntry skipped;
  while (listing.Mark() < mark && listing.Next(skipped, error)) {
  }
  if (error) return std::nullopt;
  return listing;
}

bool FolderListing::Next(FolderEntry& entry, std::error_code& error) {
  error.clear();
  Stream& s = *stream_;
  for (;;) {
    if (!s.pending) {
      if (s.find == INVALID_HANDLE_VALUE) return false;
      if (!::FindNextFileW(s.find, &s.data)) {
        if (::GetLastError() != ERROR_NO_MORE_FILES) error = win32::LastErrorCode();
        ::FindClose(std::exchange(s.find, INVALID_HANDLE_VALUE));
        return false;
      }
    }
    s.pending = false;
    const std::wstring_view name(s.data.cFileName);
    if (name == L"." || name == L"..") continue;
    // A name surrogate (symbolic link, junction, mount point) is reported
    // as a link, so the walk types it with TypeOf and enters its folder only
    // once; any other reparse point (a cloud file) is the entry itself.
    const DWORD attributes = s.data.dwFileAttributes;
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(s.data.dwReserved0);
    entry.kind = link                                             ? EntryKind::kLink
                 : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? EntryKind::kFolder
                                                                  : EntryKind::kFile;
    entry.name = win32::FromWide(name);
    ++s.mark;
    return true;
  }
}

std::uint64_t FolderListing::Mark() const { return stream_->mark; }

std::optional<OpenedFolder> OpenedFolder::Duplicate(std::error_code& error) const {
  auto again = Open(win32::FromWide(path_), error);
  if (again && again->Id() != id_) {
    again.reset();
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return again;
}

EntryKind OpenedFolder::TypeOf(const std::string& name, std::error_code& error) const {
  error.clear();
  // No access asked for: the entry is typed, never opened for reading.
  win32::UniqueHandle entry(::CreateFileW((path_ + win32::ToWide(name)).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry.Valid()) {
    error = win32::LastErrorCode();
    return EntryKind::kOther;
  }
  const auto info = win32::InfoOf(entry.Get());
  if (!info) {
    error = win32::LastErrorCode();
    return EntryKind::kOther;
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::kFolder;
  return ::GetFileType(entry.Get()) == FILE_TYPE_DISK ? EntryKind::kFile : EntryKind::kOther;
}

bool OpenedFolder::OnKernelFileSystem() const { return false; }

std::optional<FolderId> IdentifyFolder(const std::string& path) {
  return win32::IdentifyFolderAt(win32::LongPath(path));
}

std::uint32_t QueryAttributesIn(const OpenedFolder& folder, const std::string& name) {
  const DWORD attributes = ::GetFileAttributesW((folder.path_ + win32::ToWide(name)).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? kAttrQueryFailed : static_cast<std::uint32_t>(attributes);
}

}  // namespace drevlin
