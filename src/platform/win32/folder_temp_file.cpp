#include "platform/folder_temp_file.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/folder.h"
#include "platform/win32/access_list.h"
#include "platform/win32/folder_native.h"
#include "platform/win32/system_error.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

// Windows has no modes: a private `mode` (nothing for the group and
// others, as 0600) gives the file a protected access list for the user
// alone from its creation; any other, or none, takes what its folder hands
// down. MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces.
//
// Windows reaches entries by the folder's path, not its handle. A folder
// held shared is pinned first: a handle of its own that shares no deletion
// keeps that path from being renamed or removed until the file is in place,
// and the folder found there must be the one opened before.

namespace drevlin {

namespace {

Error Failed(Operation operation, std::string_view name = {}) {
  return Error::System(win32::LastErrorCode(), operation, std::string(name));
}

// The folder at `folder`'s path, held so that it stays there; an error when
// that path no longer leads to it.
Result<SystemHandle> Pin(const Folder& folder) {
  const std::wstring& path = win32::PathOf(folder);
  const bool root = path.size() >= 3 && path[path.size() - 2] == L':';
  const std::wstring at = root ? path : path.substr(0, path.size() - 1);
  win32::UniqueHandle pin(::CreateFileW(at.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!pin.Valid()) return Failed(Operation::kOpen);
  const auto info = win32::InfoOf(pin.Get());
  FolderId id = info ? win32::FileIdentityOf(pin.Get(), *info) : FolderId{};
  id.size = 0;
  if (!info || id != folder.Id()) {
    return Error::System(std::make_error_code(std::errc::no_such_file_or_directory), Operation::kOpen);
  }
  return win32::Own(std::move(pin));
}

}  // namespace

Result<FolderTempFile> FolderTempFile::CreateNamed(const Folder& folder, std::string name,
                                                   std::optional<std::uint32_t> mode) {
  SystemHandle pin;
  if (folder.Handle().hold == Hold::kShared) {
    auto pinned = Pin(folder);
    if (!pinned) return std::move(pinned).error();
    pin = std::move(pinned).value();
  }
  const win32::SecurityDescriptor security = win32::PrivateSecurity(mode.value_or(0666), /*folder=*/false);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
  // CREATE_NEW fails on any existing entry, a link included. No sharing
  // for writers or deleters while it is filled.
  win32::UniqueHandle file(::CreateFileW((win32::PathOf(folder) + win32::ToWide(name)).c_str(),
                                         GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, &attributes, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
      return Error::System(std::make_error_code(std::errc::file_exists), Operation::kCreate, name);
    }
    return Error::System(win32::ErrorCodeOf(code), Operation::kCreate, name);
  }
  FolderTempFile temp(folder, win32::Own(std::move(file)), std::move(name));
  temp.pin_ = std::move(pin);
  return temp;
}

FolderTempFile::FolderTempFile(FolderTempFile&& other) noexcept
    : folder_(other.folder_),
      file_(std::move(other.file_)),
      name_(std::exchange(other.name_, std::string())),
      pin_(std::move(other.pin_)) {}

FolderTempFile::~FolderTempFile() { Discard(); }

void FolderTempFile::Discard() {
  file_.Close();
  if (!name_.empty()) ::DeleteFileW((win32::PathOf(*folder_) + win32::ToWide(name_)).c_str());
  name_.clear();
  pin_.Close();
}

Status FolderTempFile::WriteAll(std::span<const std::uint8_t> bytes) {
  const HANDLE file = win32::Raw(file_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(file, bytes.data() + done, want, &wrote, nullptr)) return Failed(Operation::kWrite, name_);
    done += wrote;
  }
  return {};
}

Status FolderTempFile::Commit(std::string_view finalName, bool replace) {
  if (name_.empty()) return Error::System(std::make_error_code(std::errc::bad_file_descriptor), Operation::kWrite);
  std::error_code error;
  Operation operation = Operation::kWrite;
  if (!::FlushFileBuffers(win32::Raw(file_))) error = win32::LastErrorCode();
  file_.Close();
  const std::wstring target = win32::PathOf(*folder_) + win32::ToWide(finalName);
  if (!error) {
    operation = Operation::kMove;
    // Write-through: the rename is on disk when the call returns, which is
    // what the POSIX version's flush of the folder gives.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!::MoveFileExW((win32::PathOf(*folder_) + win32::ToWide(name_)).c_str(), target.c_str(), flags)) {
      error = win32::LastErrorCode();
      // A folder in the way of a replacement is refused as "access denied";
      // say what POSIX says, so the failure names the real reason.
      const DWORD attributes = ::GetFileAttributesW(target.c_str());
      if (replace && error == std::errc::permission_denied && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        error = std::make_error_code(std::errc::is_a_directory);
      } else if (replace && error == std::errc::permission_denied && attributes != INVALID_FILE_ATTRIBUTES) {
        // A file another program holds open is refused as "access denied"
        // too: opened to be deleted, it says whether it is only in use.
        const win32::UniqueHandle probe(::CreateFileW(target.c_str(), DELETE,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!probe.Valid() && ::GetLastError() == ERROR_SHARING_VIOLATION) {
          error = std::make_error_code(std::errc::device_or_resource_busy);
        }
      }
    }
  }
  if (error) {
    Discard();
    return Error::System(error, operation, std::string(finalName));
  }
  name_.clear();
  pin_.Close();
  return {};
}

}  // namespace drevlin
