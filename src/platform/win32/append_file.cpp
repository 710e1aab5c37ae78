#include "platform/append_file.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/folder_handle.h"
#include "platform/move_error.h"
#include "platform/win32/crt_handle.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

namespace drevlin {

std::optional<AppendFile> AppendFile::Open(const FolderHandle& folder, std::string_view name, std::uint32_t,
                                           bool create, std::error_code& error) {
  // Append access only: every write goes to the end, whatever else writes.
  win32::UniqueHandle file(::CreateFileW((folder.LongPath() + win32::ToWide(name)).c_str(),
                                         FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ, nullptr,
                                         create ? OPEN_ALWAYS : OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) {
    error = win32::LastErrorCode();
    return std::nullopt;
  }
  const auto info = win32::InfoOf(file.Get());
  if (!info) {
    error = win32::LastErrorCode();
    return std::nullopt;
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = MoveError::kSymbolicLink;
    return std::nullopt;
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = MoveError::kNotRegularFile;
    return std::nullopt;
  }
  const int fd = win32::AdoptAsDescriptor(std::move(file));
  if (fd < 0) {
    error = std::make_error_code(std::errc::too_many_files_open);
    return std::nullopt;
  }
  error.clear();
  return AppendFile(fd);
}

AppendFile::AppendFile(AppendFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) win32::CloseDescriptor(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

AppendFile::~AppendFile() {
  if (fd_ >= 0) win32::CloseDescriptor(fd_);
}

std::error_code AppendFile::Append(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(win32::HandleOf(fd_), bytes.data() + done, chunk, &written, nullptr)) {
      return win32::LastErrorCode();
    }
    done += written;
  }
  return {};
}

std::error_code AppendFile::Flush() {
  return ::FlushFileBuffers(win32::HandleOf(fd_)) ? std::error_code() : win32::LastErrorCode();
}

}  // namespace drevlin
