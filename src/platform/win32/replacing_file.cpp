#include "platform/replacing_file.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/folder_listing.h"
#include "platform/temp_name.h"
#include "platform/win32/crt_handle.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

// Windows reaches entries by the folder's path, not its handle. So the
// folder is pinned first: a handle of its own that shares no deletion keeps
// that path from being renamed or removed until the file is in place, and
// the folder found there must be the one opened before.

namespace drevlin {

namespace {

// The folder at `folder`'s path, held so that it stays there; -1 with
// `error` set when that path no longer leads to it.
int Pin(const OpenedFolder& folder, const std::wstring& path, std::error_code& error) {
  const bool root = path.size() >= 3 && path[path.size() - 2] == L':';
  const std::wstring at = root ? path : path.substr(0, path.size() - 1);
  win32::UniqueHandle pin(::CreateFileW(at.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!pin.Valid()) {
    error = win32::LastErrorCode();
    return -1;
  }
  const auto info = win32::InfoOf(pin.Get());
  const FileIdentity id = info ? win32::IdentityOf(*info) : FileIdentity{};
  if (!info || FolderId{id.device, id.inode} != folder.Id()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return -1;
  }
  const int fd = win32::AdoptAsDescriptor(std::move(pin));
  if (fd < 0) error = std::make_error_code(std::errc::too_many_files_open);
  return fd;
}

}  // namespace

std::optional<ReplacingFile> ReplacingFile::Create(const OpenedFolder& folder, std::string_view name,
                                                   std::error_code& error) {
  const int pin = Pin(folder, folder.path_, error);
  if (pin < 0) return std::nullopt;
  TempNames names;
  for (int attempt = 0; attempt < TempNames::kAttempts; ++attempt) {
    std::string temp = names.Next(name);
    // CREATE_NEW fails on any existing entry, a link included.
    win32::UniqueHandle file(::CreateFileW((folder.path_ + win32::ToWide(temp)).c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid()) {
      const int fd = win32::AdoptAsDescriptor(std::move(file));
      if (fd < 0) {
        ::DeleteFileW((folder.path_ + win32::ToWide(temp)).c_str());
        win32::CloseDescriptor(pin);
        error = std::make_error_code(std::errc::too_many_files_open);
        return std::nullopt;
      }
      error.clear();
      ReplacingFile made(folder, fd, std::move(temp), name);
      made.pin_ = pin;
      return made;
    }
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      win32::CloseDescriptor(pin);
      error = win32::ErrorCodeOf(code);
      return std::nullopt;
    }
  }
  win32::CloseDescriptor(pin);
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : folder_(other.folder_),
      fd_(std::exchange(other.fd_, -1)),
      tempName_(std::exchange(other.tempName_, std::string())),
      name_(std::move(other.name_)),
      failed_(other.failed_),
      pin_(std::exchange(other.pin_, -1)) {}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() {
  win32::CloseDescriptor(std::exchange(fd_, -1));
  if (!tempName_.empty()) ::DeleteFileW((folder_->path_ + win32::ToWide(tempName_)).c_str());
  tempName_.clear();
  win32::CloseDescriptor(std::exchange(pin_, -1));
}

std::error_code ReplacingFile::Write(std::span<const std::uint8_t> bytes) {
  const HANDLE file = win32::HandleOf(fd_);
  std::size_t done = 0;
  while (!failed_ && done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(file, bytes.data() + done, want, &wrote, nullptr)) failed_ = win32::LastErrorCode();
    done += wrote;
  }
  return failed_;
}

std::error_code ReplacingFile::Commit() {
  if (tempName_.empty()) return std::make_error_code(std::errc::bad_file_descriptor);
  std::error_code error = failed_;
  if (!error && !::FlushFileBuffers(win32::HandleOf(fd_))) error = win32::LastErrorCode();
  win32::CloseDescriptor(std::exchange(fd_, -1));
  // Write-through: the rename is on disk when the call returns.
  const std::wstring target = folder_->path_ + win32::ToWide(name_);
  if (!error && !::MoveFileExW((folder_->path_ + win32::ToWide(tempName_)).c_str(), target.c_str(),
                               MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING)) {
    error = win32::LastErrorCode();
    // A folder in the way is refused as "access denied"; say what POSIX
    // says, so the failure names the real reason.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (error == std::errc::permission_denied && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      error = std::make_error_code(std::errc::is_a_directory);
    }
  }
  if (error) {
    Discard();
    return error;
  }
  tempName_.clear();
  win32::CloseDescriptor(std::exchange(pin_, -1));
  return {};
}

}  // namespace drevlin
