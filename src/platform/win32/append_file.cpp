/*
 * Appends bytes to a file in an open folder and flushes them to disk. Open yields an AppendFile
 * only once the opened handle proves to be neither a reparse point nor a directory; Append and
 * Flush then work through that one handle, which shares reading but not writing.
 */
#include "platform/append_file.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/folder.h"
#include "platform/win32/file_info.h"
#include "platform/win32/folder_native.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

namespace drevlin {

Result<AppendFile> AppendFile::Open(const Folder& folder, std::string_view name, std::uint32_t, bool create) {
  const std::string fileName(name);
  // Append access only: every write goes to the end, whatever else writes.
  win32::UniqueHandle file(::CreateFileW((win32::PathOf(folder) + win32::ToWide(name)).c_str(),
                                         FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ, nullptr,
                                         create ? OPEN_ALWAYS : OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) return Error::System(win32::LastErrorCode(), Operation::kOpen, fileName);
  const auto info = win32::InfoOf(file.Get());
  if (!info) return Error::System(win32::LastErrorCode(), Operation::kOpen, fileName);
  // The open does not follow a link, so these attributes are the link's own, and it is refused
  // before anything reaches its target.
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Error::Of(ErrorKind::kSymbolicLink, Operation::kOpen, fileName);
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error::Of(ErrorKind::kNotRegularFile, Operation::kOpen, fileName);
  }
  return AppendFile(win32::Own(std::move(file)));
}

Status AppendFile::Append(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile counts in a 32-bit DWORD, so a large span goes in pieces of at most 1 GiB: 2.5 GiB
    // takes 1, 1 and 0.5.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(win32::Raw(file_), bytes.data() + done, chunk, &written, nullptr)) {
      // Pieces already written stay, so a failed append may leave part of `bytes` in the file.
      return Error::System(win32::LastErrorCode(), Operation::kWrite);
    }
    done += written;
  }
  return {};
}

Status AppendFile::Flush() {
  if (!::FlushFileBuffers(win32::Raw(file_))) return Error::System(win32::LastErrorCode(), Operation::kWrite);
  return {};
}

}  // namespace drevlin
