#include "platform/checked_move.h"

#include <windows.h>

#include <array>
#include <string>

#include "platform/folder_handle.h"
#include "platform/move_error.h"
#include "platform/win32/crt_handle.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

// How Windows differs from the POSIX version:
// - The move is MoveFileExW (MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH,
//   never MOVEFILE_REPLACE_EXISTING): a rename on one volume, the system's
//   copy and delete across volumes. There is no rename by handle, so the
//   file is held open while it moves, denying writers (its bytes cannot
//   change), and the stored file is checked afterwards against the bytes
//   read (SHA-256 and size) and, on one volume, against the rated file
//   index; anything else is moved back and refused as kNotTheRatedFile.
// - Windows has no owner or mode to hand over: StoredFile::mode keeps the
//   read-only, hidden, system and archive bits, which the stored file loses
//   (it is plain, visible data in the quarantine, as with mode 0600) unless
//   other hard links share it, and which ReturnFile gives back.
// - A file open elsewhere for writing cannot be held so, and is refused with
//   the sharing violation rather than moved while it changes.

namespace drevlin {

namespace {

constexpr DWORD kPlainMask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD kMoveFlags = MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;

std::error_code CheckRated(const EntryInfo& entry, const FileIdentity& rated) {
  switch (entry.kind) {
    case EntryType::kMissing: return std::make_error_code(std::errc::no_such_file_or_directory);
    case EntryType::kSymbolicLink: return MoveError::kSymbolicLink;
    case EntryType::kFolder:
    case EntryType::kOther: return MoveError::kNotRegularFile;
    case EntryType::kRegularFile: break;
  }
  if (entry.identity != rated) return MoveError::kNotTheRatedFile;
  return {};
}

// Opens the regular file at `path` for reading, never through a reparse
// point, denying writers (and, with `shareDelete` false, renames) while held.
win32::UniqueHandle OpenRegular(const std::wstring& path, bool shareDelete, FileIdentity& identity,
                                std::error_code& error) {
  win32::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | (shareDelete ? FILE_SHARE_DELETE : 0),
                                         nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) {
    error = win32::LastErrorCode();
    return file;
  }
  const auto info = win32::InfoOf(file.Get());
  if (!info) {
    error = win32::LastErrorCode();
    return {};
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = MoveError::kSymbolicLink;
    return {};
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || ::GetFileType(file.Get()) != FILE_TYPE_DISK) {
    error = MoveError::kNotRegularFile;
    return {};
  }
  identity = win32::IdentityOf(*info);
  return file;
}

// The SHA-256 and length of the open file, read from its start.
std::error_code Digest(HANDLE file, Sha256Digest& digest, std::uint64_t& bytes) {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return win32::LastErrorCode();
  std::array<std::uint8_t, 65536> chunk;
  Sha256 hash;
  bytes = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) return win32::LastErrorCode();
    if (got == 0) break;
    hash.Update(std::span<const std::uint8_t>(chunk.data(), got));
    bytes += got;
  }
  digest = hash.Finish();
  return {};
}

// Moves `from` (held open as `held`) to `to`. Across volumes the system
// copies and then deletes, and reports success even when the delete failed:
// then the copy (the same bytes) goes again and the move fails, so the file
// is never in two places.
std::error_code Move(const std::wstring& from, HANDLE held, const std::wstring& to) {
  // Its volume before it moves (Wine no longer tells it afterwards).
  const auto fromInfo = win32::InfoOf(held);
  if (!::MoveFileExW(from.c_str(), to.c_str(), kMoveFlags)) return win32::LastErrorCode();
  FILE_STANDARD_INFO standard{};
  win32::UniqueHandle arrived(::CreateFileW(to.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const auto toInfo = arrived.Valid() ? win32::InfoOf(arrived.Get()) : std::nullopt;
  arrived = {};
  const bool crossed = fromInfo && toInfo && fromInfo->dwVolumeSerialNumber != toInfo->dwVolumeSerialNumber;
  if (crossed && ::GetFileInformationByHandleEx(held, FileStandardInfo, &standard, sizeof standard) &&
      !standard.DeletePending) {
    ::DeleteFileW(to.c_str());
    return std::make_error_code(std::errc::permission_denied);
  }
  return {};
}

// Moves back what a failed check moved; nothing is replaced.
void MoveBack(const std::wstring& from, const std::wstring& to) { ::MoveFileExW(from.c_str(), to.c_str(), kMoveFlags); }

// Sets the attribute bits of kPlainMask on `path` to `bits`, the others kept.
std::error_code SetPlainBits(const std::wstring& path, DWORD bits) {
  const DWORD now = ::GetFileAttributesW(path.c_str());
  if (now == INVALID_FILE_ATTRIBUTES) return win32::LastErrorCode();
  DWORD wanted = (now & ~kPlainMask & ~FILE_ATTRIBUTE_NORMAL) | (bits & kPlainMask);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  if (wanted == now) return {};
  return ::SetFileAttributesW(path.c_str(), wanted) ? std::error_code() : win32::LastErrorCode();
}

}  // namespace

std::error_code StoreFile(const FolderHandle& from, std::string_view name, const FileIdentity& rated,
                          const FolderHandle& store, std::string_view storedName, StoredFile& kept) {
  std::error_code error;
  const EntryInfo before = from.Look(name, error);
  if (error) return error;
  if ((error = CheckRated(before, rated))) return error;
  const std::wstring source = from.LongPath() + win32::ToWide(name);
  const std::wstring target = store.LongPath() + win32::ToWide(storedName);

  // Held (writers denied, the move allowed) from the check to the move.
  FileIdentity opened;
  win32::UniqueHandle file = OpenRegular(source, /*shareDelete=*/true, opened, error);
  if (!file.Valid()) return error;
  if (opened != rated) return MoveError::kNotTheRatedFile;
  Sha256Digest digest{};
  std::uint64_t bytes = 0;
  if ((error = Digest(file.Get(), digest, bytes))) return error;
  if (bytes != rated.size) return MoveError::kChangedWhileCopying;
  if (store.Look(storedName, error).kind != EntryType::kMissing) return std::make_error_code(std::errc::file_exists);
  if (error) return error;

  if ((error = Move(source, file.Get(), target))) return error;
  file = {};

  // The name could have been given to another file between the check and
  // the move: what arrived must be the file read.
  FileIdentity arrived;
  win32::UniqueHandle stored = OpenRegular(target, /*shareDelete=*/true, arrived, error);
  Sha256Digest storedDigest{};
  std::uint64_t storedBytes = 0;
  if (stored.Valid()) error = Digest(stored.Get(), storedDigest, storedBytes);
  const bool sameVolume = arrived.device == rated.device;
  if (!error && (storedBytes != bytes || storedDigest != digest || (sameVolume && arrived.inode != rated.inode))) {
    error = MoveError::kNotTheRatedFile;
  }
  stored = {};
  // Plain data in the quarantine, unless other links share its attributes.
  if (!error && before.links <= 1) error = SetPlainBits(target, 0);
  if (error) {
    MoveBack(target, source);
    return error;
  }
  kept = StoredFile{before.mode, 0, 0, bytes, digest};
  return {};
}

std::error_code ReturnFile(const FolderHandle& store, std::string_view storedName, const StoredFile& kept,
                           const FolderHandle& to, std::string_view name) {
  const std::wstring source = store.LongPath() + win32::ToWide(storedName);
  const std::wstring target = to.LongPath() + win32::ToWide(name);
  std::error_code error;
  FileIdentity opened;
  win32::UniqueHandle file = OpenRegular(source, /*shareDelete=*/true, opened, error);
  if (!file.Valid()) return error;
  Sha256Digest digest{};
  std::uint64_t bytes = 0;
  if ((error = Digest(file.Get(), digest, bytes))) return error;
  if (bytes != kept.size || digest != kept.digest) return MoveError::kStoredFileChanged;
  if (to.Look(name, error).kind != EntryType::kMissing) return std::make_error_code(std::errc::file_exists);
  if (error) return error;

  if ((error = Move(source, file.Get(), target))) return error;
  file = {};
  if ((error = SetPlainBits(target, kept.mode))) {
    SetPlainBits(target, 0);
    MoveBack(target, source);
    return error;
  }
  return {};
}

}  // namespace drevlin
