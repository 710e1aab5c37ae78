#include "platform/read_only_file.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/win32/file_info.h"
#include "platform/win32/folder_native.h"
#include "platform/win32/long_path.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/unique_handle.h"

namespace drevlin {

namespace {

// The file opened for reading, or why not; `name` is what an error names.
Result<ReadOnlyFile::Opened> OpenForReading(const std::wstring& path, const std::string& name, SizeWindow window) {
  const auto refused = [&](std::error_code error) { return Error::System(error, Operation::kOpen, name); };
  const auto refusedAs = [&](ErrorKind kind) { return Error::Of(kind, Operation::kOpen, name); };
  // A cloud placeholder whose data is elsewhere is never opened: reading
  // it, even opening some, would download it. Told by name first, without
  // any open.
  const DWORD listed = ::GetFileAttributesW(path.c_str());
  if (listed != INVALID_FILE_ATTRIBUTES && (listed & win32::kDataNotLocal) != 0) {
    return refusedAs(ErrorKind::kDataNotOnDisk);
  }
  // Typed first through a handle with no read access (links followed), so a
  // folder or a device is looked at, never opened for reading.
  win32::UniqueHandle typed(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_NO_RECALL, nullptr));
  if (!typed.Valid()) return refused(win32::LastErrorCode());
  const auto kind = win32::InfoOf(typed.Get());
  if (!kind) return refused(win32::LastErrorCode());
  if ((kind->dwFileAttributes & win32::kDataNotLocal) != 0) return refusedAs(ErrorKind::kDataNotOnDisk);
  if ((kind->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || ::GetFileType(typed.Get()) != FILE_TYPE_DISK) {
    return refusedAs(ErrorKind::kNotRegularFile);
  }
  const std::uint64_t typedSize = (static_cast<std::uint64_t>(kind->nFileSizeHigh) << 32) | kind->nFileSizeLow;
  if (typedSize < window.smallest || typedSize > window.largest) {
    return refusedAs(typedSize < window.smallest ? ErrorKind::kTooSmallToRead : ErrorKind::kTooLargeToRead);
  }
  // Every sharing mode, so a file another program has open for writing or
  // deleting is still read; a file opened with exclusive sharing fails here
  // (a sharing violation) and is refused, so counted as unreadable.
  win32::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) return refused(win32::LastErrorCode());
  const auto info = win32::InfoOf(file.Get());
  LARGE_INTEGER size{};
  if (!info || !::GetFileSizeEx(file.Get(), &size)) return refused(win32::LastErrorCode());
  FileIdentity identity = win32::FileIdentityOf(file.Get(), *info);
  // Another entry took the name between the two opens: typed again is safer
  // than reading what was not typed.
  const FileIdentity typedIdentity = win32::FileIdentityOf(typed.Get(), *kind);
  if (identity.device != typedIdentity.device || identity.inode != typedIdentity.inode ||
      identity.inodeHigh != typedIdentity.inodeHigh) {
    return refused(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  identity.size = static_cast<std::uint64_t>(size.QuadPart);
  return ReadOnlyFile::Opened{win32::Own(std::move(file)), identity};
}

}  // namespace

Result<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path, SizeWindow window) {
  auto opened = OpenForReading(win32::LongPath(path), path, window);
  if (!opened) return std::move(opened).error();
  return ReadOnlyFile(std::move(opened).value());
}

Result<ReadOnlyFile> ReadOnlyFile::OpenIn(const Folder& folder, const std::string& name, SizeWindow window) {
  auto opened = OpenForReading(win32::PathOf(folder) + win32::ToWide(name), name, window);
  if (!opened) return std::move(opened).error();
  return ReadOnlyFile(std::move(opened).value());
}

Result<std::size_t> ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  const HANDLE file = win32::Raw(file_);
  if (!file_.Valid()) return Error::System(std::make_error_code(std::errc::bad_file_descriptor), Operation::kRead);
  std::size_t done = 0;
  while (done < out.size()) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
    DWORD got = 0;
    // A region another program locked (LockFileEx) fails here, as does
    // an I/O error; reading at the end of the file is no error.
    if (!::ReadFile(file, out.data() + done, want, &got, &at)) {
      if (::GetLastError() != ERROR_HANDLE_EOF) return Error::System(win32::LastErrorCode(), Operation::kRead);
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace drevlin
