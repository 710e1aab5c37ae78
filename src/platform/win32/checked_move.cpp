#include "platform/checked_move.h"
#include "platform/checked_move_steps.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/folder_temp_file.h"
#include "platform/win32/access_list.h"
#include "platform/win32/file_info.h"
#include "platform/win32/folder_native.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

// How Windows differs from the POSIX version:
// - The file is held open from its check to its removal, others may only
//   read it meanwhile (no writer, no rename, no delete), and every step acts
//   through that handle: a rename by handle into the held target folder on
//   one volume, a delete by handle after a copy across volumes.
// - Volumes are told apart by their serial numbers (both forms: Wine gives
//   its drives different serials on one Linux file system, where a rename
//   between them would quietly succeed), and a rename the system refuses
//   across volumes falls back to the copy.
// - Windows has no owner or mode to hand over: StoredFile::mode keeps the
//   read-only, hidden, system and archive bits, and StoredFile::accessList
//   the file's access list (SDDL). A stored file is plain data: no such bits,
//   and a protected access list by which only the user may read and write
//   it, nobody execute it. ReturnFile gives both back.
// - A file with other hard links, or whose access list the user may not
//   change, is copied, so the links keep theirs.
// - A file open elsewhere for writing cannot be held so, and is refused with
//   the sharing violation rather than moved while it changes.

namespace drevlin {

namespace {

constexpr DWORD kPlainMask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr std::uint32_t kStoredMode = 0600;
// FileDispositionInfoEx (Windows 10 1607), which the headers hide behind a
// version they never reach.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(FileIdExtdDirectoryRestartInfo + 1);

// A regular file held for a move.
struct Held {
  win32::UniqueHandle file;
  FileIdentity identity;
  DWORD serial = 0;         // the volume's 32-bit serial number
  bool ownAccess = false;   // its access list may be rewritten
};

// The volume serials of an open folder, in both forms a file is compared by.
struct Volume {
  std::uint64_t device = 0;
  DWORD serial = 0;
};

// What `look` found, or its error as a code.
EntryInfo Looked(const Result<EntryInfo>& look, std::error_code& error) {
  error = look ? std::error_code() : CodeOf(look.error());
  return look ? *look : EntryInfo{};
}

std::optional<Volume> VolumeOf(const Folder& folder) {
  const HANDLE handle = win32::Raw(folder);
  const auto info = win32::InfoOf(handle);
  if (!info) return std::nullopt;
  return Volume{win32::FileIdentityOf(handle, *info).device, info->dwVolumeSerialNumber};
}

bool OnVolume(const Held& held, const std::optional<Volume>& volume) {
  return volume && held.identity.device == volume->device && held.serial == volume->serial;
}

// Opens the regular file at `path` to read, rename, delete and re-protect
// it through this handle alone, sharing only reading. A name surrogate is
// refused, never followed; any other reparse point (a cloud file, a
// deduplicated one) is the file, opened through its file system's filter.
std::optional<Held> OpenToMove(const std::wstring& path, std::error_code& error) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  win32::UniqueHandle probe(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!probe.Valid()) {
    error = win32::LastErrorCode();
    return std::nullopt;
  }
  const auto probed = win32::InfoOf(probe.Get());
  if (!probed) {
    error = win32::LastErrorCode();
    return std::nullopt;
  }
  if (win32::IsNameSurrogate(probe.Get(), *probed)) {
    error = ErrorKind::kSymbolicLink;
    return std::nullopt;
  }
  if ((probed->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = ErrorKind::kNotRegularFile;
    return std::nullopt;
  }
  const DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN |
                      ((probed->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  probe = {};
  constexpr DWORD kAccess = GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES;
  Held held;
  held.ownAccess = true;
  held.file = win32::UniqueHandle(
      ::CreateFileW(path.c_str(), kAccess | WRITE_DAC, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!held.file.Valid() && ::GetLastError() == ERROR_ACCESS_DENIED) {
    // Someone else's file the user may still move: it is copied instead.
    held.ownAccess = false;
    held.file = win32::UniqueHandle(
        ::CreateFileW(path.c_str(), kAccess, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr));
  }
  if (!held.file.Valid()) {
    error = win32::LastErrorCode();
    return std::nullopt;
  }
  const auto info = win32::InfoOf(held.file.Get());
  if (!info) {
    error = win32::LastErrorCode();
    return std::nullopt;
  }
  // The name may have been swapped since the probe: what was opened is typed again.
  if (win32::IsNameSurrogate(held.file.Get(), *info)) {
    error = ErrorKind::kSymbolicLink;
    return std::nullopt;
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || ::GetFileType(held.file.Get()) != FILE_TYPE_DISK) {
    error = ErrorKind::kNotRegularFile;
    return std::nullopt;
  }
  held.identity = win32::FileIdentityOf(held.file.Get(), *info);
  held.serial = info->dwVolumeSerialNumber;
  return held;
}

// Reads the open file from its start into the digest, writing each piece to
// `copy` as well when given.
std::error_code Digest(HANDLE file, HANDLE copy, Sha256Digest& digest, std::uint64_t& bytes) {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return win32::LastErrorCode();
  std::vector<std::uint8_t> chunk(1 << 16);
  Sha256 hash;
  bytes = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) return win32::LastErrorCode();
    if (got == 0) break;
    hash.Update(std::span<const std::uint8_t>(chunk.data(), got));
    bytes += got;
    for (DWORD done = 0; copy != nullptr && done < got;) {
      DWORD wrote = 0;
      if (!::WriteFile(copy, chunk.data() + done, got - done, &wrote, nullptr)) return win32::LastErrorCode();
      done += wrote;
    }
  }
  digest = hash.Finish();
  return {};
}

// Whether the held file still has `identity` and reads as `digest`.
bool Intact(const Held& held, const Sha256Digest& digest, std::uint64_t size) {
  const auto info = win32::InfoOf(held.file.Get());
  Sha256Digest now{};
  std::uint64_t bytes = 0;
  return info && win32::FileIdentityOf(held.file.Get(), *info) == held.identity && !Digest(held.file.Get(), nullptr, now, bytes) &&
         bytes == size && now == digest;
}

// Renames the open `file` to `name` in `to`, never replacing an entry
// there. The target is the folder's full NT path (`\??\` for `\\?\`),
// which reaches the folder held (a folder with an open handle in it cannot be
// renamed) and which both Windows and Wine take as it is.
std::error_code RenameByHandle(HANDLE file, const Folder& to, std::string_view name) {
  std::wstring target = win32::PathOf(to) + win32::ToWide(name);
  if (target.rfind(L"\\\\?\\", 0) == 0) target[1] = L'?';
  std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
  if (!::SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
    return win32::LastErrorCode();
  }
  return {};
}

// Sets the bits of kPlainMask on the open file to `bits`, the others kept.
std::error_code SetPlainBits(HANDLE file, DWORD bits) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return win32::LastErrorCode();
  DWORD wanted = (basic.FileAttributes & ~kPlainMask & ~FILE_ATTRIBUTE_NORMAL) | (bits & kPlainMask);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  if (wanted == basic.FileAttributes) return {};
  // Zero times are left as they are.
  FILE_BASIC_INFO change{};
  change.FileAttributes = wanted;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &change, sizeof change) ? std::error_code()
                                                                                   : win32::LastErrorCode();
}

// Deletes the open file through its handle (the name goes when it closes,
// or at once where the system allows), a read-only one too.
std::error_code DeleteByHandle(HANDLE file) {
  FILE_DISPOSITION_INFO_EX ex{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                              FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
  if (::SetFileInformationByHandle(file, kDispositionInfoEx, &ex, sizeof ex)) return {};
  // Older systems: the read-only bit is cleared for the delete, and put
  // back if it still fails.
  FILE_BASIC_INFO basic{};
  const bool readOnly = ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
                        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) SetPlainBits(file, basic.FileAttributes & kPlainMask & ~FILE_ATTRIBUTE_READONLY);
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) return {};
  const std::error_code error = win32::LastErrorCode();
  if (readOnly) SetPlainBits(file, basic.FileAttributes & kPlainMask);
  return error;
}

// Removes the entry `name` of `folder`, but only while it is the file
// `identity` (a copy this move made).
void RemoveCopy(const Folder& folder, std::string_view name, const FileIdentity& identity) {
  win32::UniqueHandle copy(::CreateFileW((win32::PathOf(folder) + win32::ToWide(name)).c_str(),
                                         DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!copy.Valid()) return;
  const auto info = win32::InfoOf(copy.Get());
  if (info && win32::FileIdentityOf(copy.Get(), *info) == identity) DeleteByHandle(copy.Get());
}

// Gives the file `name` of `to`, while it is the file `identity`, the bits
// and access list it had before it was stored.
std::error_code GiveBack(const Folder& to, std::string_view name, const FileIdentity& identity,
                         const StoredFile& kept) {
  win32::UniqueHandle file(::CreateFileW((win32::PathOf(to) + win32::ToWide(name)).c_str(),
                                         READ_CONTROL | WRITE_DAC | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) return win32::LastErrorCode();
  const auto info = win32::InfoOf(file.Get());
  if (!info) return win32::LastErrorCode();
  if (win32::FileIdentityOf(file.Get(), *info) != identity) return ErrorKind::kNotTheRatedFile;
  if (auto error = win32::SetAccessList(file.Get(), kept.accessList)) return error;
  return SetPlainBits(file.Get(), kept.mode);
}

// Copies the held file to `name` in `to`: a private temporary file there is
// filled, flushed, read back and checked against the source's `digest`
// (which it must still read as), renamed into place without replacing,
// given `restoreAs`'s bits and access list when set, and only then is the
// source deleted through its handle. If the source cannot go, the copy goes
// again, but only while the source is confirmed whole: the one sure copy is
// never the one removed.
std::error_code CopyThenDelete(Held& held, const Sha256Digest& digest, std::uint64_t size, const Folder& to,
                               std::string_view stem, std::string_view name, const StoredFile* restoreAs,
                               std::string_view temporary = {}, const MoveSteps* reached = nullptr) {
  const auto step = [reached](MoveStep at) {
    if (reached != nullptr) (*reached)(at);
  };
  std::error_code error;
  auto temp = temporary.empty() ? FolderTempFile::Create(to, stem, kStoredMode)
                                : FolderTempFile::CreateNamed(to, std::string(temporary), kStoredMode);
  if (!temp) return CodeOf(temp.error());
  step(MoveStep::kCopyMade);
  const HANDLE out = win32::Raw(temp->Handle());
  Sha256Digest copied{};
  std::uint64_t bytes = 0;
  if ((error = Digest(held.file.Get(), out, copied, bytes))) return error;
  if (bytes != size || copied != digest) return ErrorKind::kChangedWhileCopying;
  if (!::FlushFileBuffers(out)) return win32::LastErrorCode();
  Sha256Digest readBack{};
  if ((error = Digest(out, nullptr, readBack, bytes))) return error;
  if (bytes != size || readBack != digest) return ErrorKind::kCopyMismatch;
  const auto info = win32::InfoOf(out);
  if (!info) return win32::LastErrorCode();
  const FileIdentity copy = win32::FileIdentityOf(out, *info);
  step(MoveStep::kCopyFilled);
  if (auto done = temp->Commit(name, /*replace=*/false); !done) return CodeOf(done.error());
  step(MoveStep::kCopyInPlace);
  // Its own access list only once in place: the list may deny the rename.
  if (restoreAs != nullptr && (error = GiveBack(to, name, copy, *restoreAs))) {
    if (Intact(held, digest, size)) RemoveCopy(to, name, copy);
    return error;
  }

  if ((error = DeleteByHandle(held.file.Get()))) {
    if (!Intact(held, digest, size)) return ErrorKind::kCopyKept;
    RemoveCopy(to, name, copy);
    return error;
  }
  held.file = {};
  step(MoveStep::kSourceRemoved);
  return {};
}

}  // namespace

namespace checked_move {

std::error_code Store(const Folder& from, std::string_view name, const FileIdentity& rated, const Folder& store,
                      std::string_view storedName, StoredFile& kept, const MoveSteps& reached) {
  std::error_code error;
  const EntryInfo before = Looked(from.Look(name), error);
  if (error) return error;
  if ((error = checked_move::CheckRated(before, rated))) return error;

  auto held = OpenToMove(win32::PathOf(from) + win32::ToWide(name), error);
  if (!held) return error;
  if (held->identity != rated) return ErrorKind::kNotTheRatedFile;
  StoredFile keep{.mode = before.mode, .accessList = win32::AccessListOf(held->file.Get())};
  if ((error = Digest(held->file.Get(), nullptr, keep.digest, keep.size))) return error;
  if (keep.size != rated.size) return ErrorKind::kChangedWhileCopying;
  if (Looked(store.Look(storedName), error).kind != EntryKind::kMissing) {
    return std::make_error_code(std::errc::file_exists);
  }
  if (error) return error;

  // A rename keeps the file and its access list, so only a file with no
  // other link, whose list the user may change, is renamed.
  if (before.links <= 1 && held->ownAccess && OnVolume(*held, VolumeOf(store))) {
    error = RenameByHandle(held->file.Get(), store, storedName);
    if (!error) {
      reached(MoveStep::kRenamed);
      const HANDLE file = held->file.Get();
      if (!(error = win32::SetPrivate(file, kStoredMode, /*folder=*/false)) && !(error = SetPlainBits(file, 0))) {
        kept = std::move(keep);
        return {};
      }
      win32::SetAccessList(file, keep.accessList);
      SetPlainBits(file, before.mode);
      RenameByHandle(file, from, name);
      return error;
    }
    if (error != std::errc::cross_device_link) return error;
  }
  error = CopyThenDelete(*held, keep.digest, keep.size, store, kCopyTempStem, storedName, nullptr, {}, &reached);
  if (!error || error == ErrorKind::kCopyKept) kept = std::move(keep);
  return error;
}

std::error_code Return(const Folder& store, std::string_view storedName, const StoredFile& kept, const Folder& to,
                       std::string_view name, std::string_view temporary, const MoveSteps& reached) {
  std::error_code error;
  auto held = OpenToMove(win32::PathOf(store) + win32::ToWide(storedName), error);
  if (!held) return error;
  Sha256Digest digest{};
  std::uint64_t bytes = 0;
  if ((error = Digest(held->file.Get(), nullptr, digest, bytes))) return error;
  if (bytes != kept.size || digest != kept.digest) return ErrorKind::kStoredFileChanged;
  if (Looked(to.Look(name), error).kind != EntryKind::kMissing) return std::make_error_code(std::errc::file_exists);
  if (error) return error;

  if (held->ownAccess && OnVolume(*held, VolumeOf(to))) {
    error = RenameByHandle(held->file.Get(), to, name);
    if (!error) {
      reached(MoveStep::kRenamed);
      const HANDLE file = held->file.Get();
      if (!(error = win32::SetAccessList(file, kept.accessList)) && !(error = SetPlainBits(file, kept.mode))) return {};
      win32::SetPrivate(file, kStoredMode, /*folder=*/false);
      SetPlainBits(file, 0);
      RenameByHandle(file, store, storedName);
      return error;
    }
    if (error != std::errc::cross_device_link) return error;
  }
  return CopyThenDelete(*held, digest, bytes, to, kRestoreTempStem, name, &kept, temporary, &reached);
}

std::error_code SettleReturned(const Folder& to, std::string_view name, const StoredFile& kept) {
  std::error_code error;
  auto held = OpenToMove(win32::PathOf(to) + win32::ToWide(name), error);
  if (!held) return error;
  // A file with other links is not the one given back, and its access list
  // is not changed.
  const auto info = win32::InfoOf(held->file.Get());
  if (!info || info->nNumberOfLinks != 1) return ErrorKind::kStoredFileChanged;
  Sha256Digest digest{};
  std::uint64_t bytes = 0;
  if ((error = Digest(held->file.Get(), nullptr, digest, bytes))) return error;
  if (bytes != kept.size || digest != kept.digest) return ErrorKind::kStoredFileChanged;
  if ((error = win32::SetAccessList(held->file.Get(), kept.accessList))) return error;
  return SetPlainBits(held->file.Get(), kept.mode);
}

std::error_code Settle(const Folder& store, std::string_view storedName, StoredFile& kept) {
  std::error_code error;
  auto held = OpenToMove(win32::PathOf(store) + win32::ToWide(storedName), error);
  if (!held) return error;
  const HANDLE file = held->file.Get();
  if ((error = win32::SetPrivate(file, kStoredMode, /*folder=*/false)) || (error = SetPlainBits(file, 0))) return error;
  return Digest(file, nullptr, kept.digest, kept.size);
}

}  // namespace checked_move

}  // namespace drevlin
