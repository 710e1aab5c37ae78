#include "platform/read_only_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"

namespace drevlin {

// The handle is kept as a C runtime descriptor (_open_osfhandle), which
// closes it with the descriptor; reads go to the handle itself.
std::optional<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path) {
  // Every sharing mode, so a file another program has open for writing or
  // deleting is still read; a file opened with exclusive sharing fails here
  // (a sharing violation) and is counted as unreadable.
  win32::UniqueHandle file(::CreateFileW(win32::LongPath(path).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  if (!::GetFileInformationByHandle(file.Get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      !::GetFileSizeEx(file.Get(), &size)) {
    return std::nullopt;
  }
  const FileIdentity identity{info.dwVolumeSerialNumber,
                              (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                              static_cast<std::uint64_t>(size.QuadPart)};
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_RDONLY | _O_BINARY);
  if (fd < 0) return std::nullopt;
  file.Release();
  return ReadOnlyFile(fd, identity);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), identity_(other.identity_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    identity_ = other.identity_;
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::_close(fd_);
}

std::size_t ReadOnlyFile::ReadFromStart(std::span<std::uint8_t> out) { return ReadAt(0, out); }

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
  if (file == INVALID_HANDLE_VALUE) return 0;
  std::size_t done = 0;
  while (done < out.size()) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(file, out.data() + done, want, &got, &at) || got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace drevlin
