#include "platform/folder_temp_file.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/folder_handle.h"
#include "platform/temp_name.h"
#include "platform/win32/access_list.h"
#include "platform/win32/crt_handle.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

// Windows has no modes: a private `mode` (nothing for the group and
// others, as 0600) gives the file a protected access list for the user
// alone from its creation; any other takes what its folder hands down. RenameAtNoReplace (descriptors) has no Windows form;
// MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces.

namespace drevlin {

std::optional<FolderTempFile> FolderTempFile::Create(const FolderHandle& folder, std::string_view stem,
                                                     std::uint32_t mode, std::error_code& error) {
  const win32::SecurityDescriptor security = win32::PrivateSecurity(mode, /*folder=*/false);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
  TempNames names;
  for (int attempt = 0; attempt < TempNames::kAttempts; ++attempt) {
    std::string name = names.Next(stem);
    // CREATE_NEW fails on any existing entry, a link included. No sharing
    // for writers or deleters while it is filled.
    win32::UniqueHandle file(::CreateFileW((folder.LongPath() + win32::ToWide(name)).c_str(),
                                           GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, &attributes, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid()) {
      const int fd = win32::AdoptAsDescriptor(std::move(file));
      if (fd < 0) {
        ::DeleteFileW((folder.LongPath() + win32::ToWide(name)).c_str());
        error = std::make_error_code(std::errc::too_many_files_open);
        return std::nullopt;
      }
      error.clear();
      FolderTempFile temp(folder.Descriptor(), fd, std::move(name));
      temp.folderPath_ = folder.LongPath();
      return temp;
    }
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      error = win32::ErrorCodeOf(code);
      return std::nullopt;
    }
  }
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

FolderTempFile::FolderTempFile(FolderTempFile&& other) noexcept
    : folder_(other.folder_),
      fd_(std::exchange(other.fd_, -1)),
      name_(std::exchange(other.name_, std::string())),
      folderPath_(std::move(other.folderPath_)) {}

FolderTempFile::~FolderTempFile() { Discard(); }

void FolderTempFile::Discard() {
  win32::CloseDescriptor(std::exchange(fd_, -1));
  if (!name_.empty()) ::DeleteFileW((folderPath_ + win32::ToWide(name_)).c_str());
  name_.clear();
}

std::error_code FolderTempFile::WriteAll(std::span<const std::uint8_t> bytes) {
  const HANDLE file = win32::HandleOf(fd_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(file, bytes.data() + done, want, &wrote, nullptr)) return win32::LastErrorCode();
    done += wrote;
  }
  return {};
}

std::error_code FolderTempFile::Commit(std::string_view finalName, bool replace) {
  if (name_.empty()) return std::make_error_code(std::errc::bad_file_descriptor);
  std::error_code error;
  if (!::FlushFileBuffers(win32::HandleOf(fd_))) error = win32::LastErrorCode();
  win32::CloseDescriptor(std::exchange(fd_, -1));
  if (!error) {
    // Write-through: the rename is on disk when the call returns, which is
    // what the POSIX version's flush of the folder gives.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!::MoveFileExW((folderPath_ + win32::ToWide(name_)).c_str(),
                       (folderPath_ + win32::ToWide(finalName)).c_str(), flags)) {
      error = win32::LastErrorCode();
    }
  }
  if (error) {
    Discard();
    return error;
  }
  name_.clear();
  return {};
}

}  // namespace drevlin
