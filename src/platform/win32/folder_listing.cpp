#include <windows.h>

#include <utility>

#include "platform/folder.h"
#include "platform/win32/folder_native.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

namespace drevlin {

// Windows gives no position to come back to: a listing opened again at a
// mark skips that many entries.
struct Folder::Listing::Stream {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
  bool pending = false;  // `data` holds an entry not yet given
  std::uint64_t mark = 0;
  ~Stream() {
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
  }
};

Folder::Listing::Listing(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
Folder::Listing::Listing(Listing&& other) noexcept = default;
Folder::Listing& Folder::Listing::operator=(Listing&& other) noexcept = default;
Folder::Listing::~Listing() = default;

Result<Folder::Listing> Folder::Listing::Open(const Folder& folder, std::uint64_t mark) {
  auto stream = std::make_unique<Stream>();
  const std::wstring pattern = win32::PathOf(folder) + L'*';
  stream->find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &stream->data, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
  if (stream->find == INVALID_HANDLE_VALUE) {
    // An empty folder (a drive's root has no "." entry) lists as empty.
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return Error::System(win32::LastErrorCode(), Operation::kList);
  } else {
    stream->pending = true;
  }
  Listing listing(std::move(stream));
  FolderEntry skipped;
  while (listing.Mark() < mark) {
    const auto more = listing.Next(skipped);
    if (!more) return std::move(more).error();
    if (!*more) break;
  }
  return listing;
}

Result<bool> Folder::Listing::Next(FolderEntry& entry) {
  Stream& s = *stream_;
  for (;;) {
    if (!s.pending) {
      if (s.find == INVALID_HANDLE_VALUE) return false;
      if (!::FindNextFileW(s.find, &s.data)) {
        const DWORD code = ::GetLastError();
        ::FindClose(std::exchange(s.find, INVALID_HANDLE_VALUE));
        if (code != ERROR_NO_MORE_FILES) return Error::System(win32::ErrorCodeOf(code), Operation::kList);
        return false;
      }
    }
    s.pending = false;
    const std::wstring_view name(s.data.cFileName);
    if (name == L"." || name == L"..") continue;
    // A name surrogate (symbolic link, junction, mount point) is reported
    // as a link, so the walk types it with Folder::TypeOf and enters its folder only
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

std::uint64_t Folder::Listing::Mark() const { return stream_->mark; }

}  // namespace drevlin
