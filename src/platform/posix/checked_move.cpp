#include "platform/checked_move.h"
#include "platform/checked_move_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/folder_temp_file.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/folder_native.h"

namespace drevlin {

namespace {

using posix::FdOf;
using posix::LastError;
using posix::RenameAtNoReplace;

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// What `look` found, or its error as a code.
EntryInfo Looked(const Result<EntryInfo>& look, std::error_code& error) {
  error = look ? std::error_code() : CodeOf(look.error());
  return look ? *look : EntryInfo{};
}

bool SameFile(const struct stat& st, const FileIdentity& file) {
  return static_cast<std::uint64_t>(st.st_dev) == file.device && static_cast<std::uint64_t>(st.st_ino) == file.inode &&
         static_cast<std::uint64_t>(st.st_size) == file.size;
}

// Opens the regular file `name` of folder `dir` for reading, never through a
// link, and without blocking on anything that is not a regular file.
int OpenRegular(int dir, std::string_view name, struct stat& st, std::error_code& error) {
  const int fd = ::openat(dir, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno == ELOOP ? make_error_code(ErrorKind::kSymbolicLink) : LastError();
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISREG(st.st_mode) ? LastError() : make_error_code(ErrorKind::kNotRegularFile);
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Reads `fd` from its start to its end into the digest, writing each piece to
// `copy` as well when given.
std::error_code Digest(int fd, FolderTempFile* copy, Sha256Digest& digest, std::uint64_t& bytes) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return LastError();
  std::array<std::uint8_t, 65536> chunk;
  Sha256 hash;
  bytes = 0;
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    const std::span<const std::uint8_t> piece(chunk.data(), static_cast<std::size_t>(n));
    hash.Update(piece);
    bytes += piece.size();
    if (copy != nullptr) {
      if (auto written = copy->WriteAll(piece); !written) return CodeOf(written.error());
    }
  }
  digest = hash.Finish();
  return {};
}

// Copies the open file `in` (`st`) into a flushed, verified temporary file
// in `to` (named `temporary`, else a free name of `stem`) with `mode` and,
// for root, `owner`. The temporary file is removed again on failure or when
// the caller drops it.
std::optional<FolderTempFile> VerifiedCopy(int in, const struct stat& st, const Folder& to,
                                           std::string_view stem, const StoredFile& kept, bool giveOwner,
                                           Sha256Digest& digest, std::error_code& error,
                                           std::string_view temporary = {}, const MoveSteps* reached = nullptr) {
  auto made = temporary.empty() ? FolderTempFile::Create(to, stem, 0600)
                                : FolderTempFile::CreateNamed(to, std::string(temporary), 0600);
  if (!made) {
    error = CodeOf(made.error());
    return std::nullopt;
  }
  std::optional<FolderTempFile> temp(std::move(made).value());
  if (reached != nullptr) (*reached)(MoveStep::kCopyMade);
  std::uint64_t bytes = 0;
  if ((error = Digest(in, &*temp, digest, bytes))) return std::nullopt;
  struct stat after {};
  if (::fstat(in, &after) != 0 || bytes != static_cast<std::uint64_t>(st.st_size) || after.st_size != st.st_size ||
      after.st_mtim.tv_sec != st.st_mtim.tv_sec || after.st_mtim.tv_nsec != st.st_mtim.tv_nsec) {
    error = ErrorKind::kChangedWhileCopying;
    return std::nullopt;
  }
  if (::fsync(FdOf(temp->Handle())) != 0) {
    error = LastError();
    return std::nullopt;
  }
  Sha256Digest readBack{};
  std::uint64_t readBytes = 0;
  if ((error = Digest(FdOf(temp->Handle()), nullptr, readBack, readBytes))) return std::nullopt;
  if (readBytes != bytes || readBack != digest) {
    error = ErrorKind::kCopyMismatch;
    return std::nullopt;
  }
  // Owner first: a change of owner clears setuid and setgid.
  if ((giveOwner && ::fchown(FdOf(temp->Handle()), kept.owner, kept.group) != 0) ||
      ::fchmod(FdOf(temp->Handle()), static_cast<mode_t>(kept.mode)) != 0) {
    error = LastError();
    return std::nullopt;
  }
  if (reached != nullptr) (*reached)(MoveStep::kCopyFilled);
  error.clear();
  return temp;
}

// After a rename into the store: the file there must be the one rated (the
// name could have been swapped after it was looked at); it becomes the
// caller's plain data. Anything wrong renames it back.
std::error_code SettleRenamed(const Folder& from, std::string_view name, const FileIdentity& rated,
                              const Folder& store, std::string_view storedName, const EntryInfo& before,
                              StoredFile& kept) {
  auto undo = [&] { RenameAtNoReplace(FdOf(store), storedName, FdOf(from), name); };
  struct stat st {};
  std::error_code error;
  Descriptor file{OpenRegular(FdOf(store), storedName, st, error)};
  if (file.fd < 0 || !SameFile(st, rated)) {
    undo();
    return file.fd < 0 ? error : make_error_code(ErrorKind::kNotTheRatedFile);
  }
  const uid_t me = ::geteuid();
  const gid_t myGroup = ::getegid();
  bool ok = (st.st_uid == me && st.st_gid == myGroup) || ::fchown(file.fd, me, myGroup) == 0;
  ok = ok && ::fchmod(file.fd, 0600) == 0;
  std::uint64_t bytes = 0;
  if (!ok) error = LastError();
  if (ok && (error = Digest(file.fd, nullptr, kept.digest, bytes))) ok = false;
  if (!ok) {
    ::fchown(file.fd, st.st_uid, st.st_gid);
    ::fchmod(file.fd, st.st_mode & 07777);
    undo();
    return error;
  }
  kept.mode = before.mode;
  kept.owner = before.owner;
  kept.group = before.group;
  kept.size = bytes;
  // No flush per file: a rename is one journalled step, and the caller's
  // record of it flushes the store's folder.
  return {};
}

// The move for everything a rename cannot do: the source is only read until
// the copy sits safely under its stored name.
std::error_code CopyIntoStore(const Folder& from, std::string_view name, const FileIdentity& rated,
                              const Folder& store, std::string_view storedName, const EntryInfo& before,
                              StoredFile& kept, const MoveSteps& reached) {
  struct stat st {};
  std::error_code error;
  Descriptor in{OpenRegular(FdOf(from), name, st, error)};
  if (in.fd < 0) return error;
  if (!SameFile(st, rated)) return ErrorKind::kNotTheRatedFile;

  const StoredFile plain{.mode = 0600};
  Sha256Digest digest{};
  auto copy = VerifiedCopy(in.fd, st, store, kCopyTempStem, plain, /*giveOwner=*/false, digest, error, {}, &reached);
  if (!copy) return error;
  if (auto done = copy->Commit(storedName, /*replace=*/false); !done) return CodeOf(done.error());
  reached(MoveStep::kCopyInPlace);

  // The source goes only while its name still holds the rated file. If it
  // cannot go, the copy goes again, but only while the source is confirmed
  // there and whole (its name on the rated file, which still hashes as the
  // copy): the one sure copy is never the one removed.
  kept = StoredFile{before.mode, before.owner, before.group, static_cast<std::uint64_t>(st.st_size), digest};
  const EntryInfo now = Looked(from.Look(name), error);
  if (!error) error = checked_move::CheckRated(now, rated);
  if (!error && ::unlinkat(FdOf(from), std::string(name).c_str(), 0) != 0) error = LastError();
  if (!error) {
    from.Sync();
    reached(MoveStep::kSourceRemoved);
    return {};
  }
  Sha256Digest again{};
  std::uint64_t bytes = 0;
  const bool named = now.kind == EntryKind::kFile && now.identity.device == rated.device &&
                     now.identity.inode == rated.inode;
  if (!named || Digest(in.fd, nullptr, again, bytes) || bytes != kept.size || again != digest) {
    store.Sync();
    return ErrorKind::kCopyKept;
  }
  ::unlinkat(FdOf(store), std::string(storedName).c_str(), 0);
  store.Sync();
  return error;
}

}  // namespace

namespace checked_move {

std::error_code Store(const Folder& from, std::string_view name, const FileIdentity& rated, const Folder& store,
                      std::string_view storedName, StoredFile& kept, const MoveSteps& reached) {
  std::error_code error;
  const EntryInfo before = Looked(from.Look(name), error);
  if (error) return error;
  if ((error = checked_move::CheckRated(before, rated))) return error;

  // A rename keeps the file's inode: only right for a file with no other
  // link (its mode change would reach them too) that the caller can own.
  const uid_t me = ::geteuid();
  if (before.links == 1 && (me == 0 || before.owner == me)) {
    error = RenameAtNoReplace(FdOf(from), name, FdOf(store), storedName);
    if (!error) {
      reached(MoveStep::kRenamed);
      return SettleRenamed(from, name, rated, store, storedName, before, kept);
    }
    if (error != std::errc::cross_device_link) return error;
  } else if (Looked(store.Look(storedName), error).kind != EntryKind::kMissing) {
    return std::make_error_code(std::errc::file_exists);
  }
  return CopyIntoStore(from, name, rated, store, storedName, before, kept, reached);
}

std::error_code Settle(const Folder& store, std::string_view storedName, StoredFile& kept) {
  struct stat st {};
  std::error_code error;
  Descriptor file{OpenRegular(FdOf(store), storedName, st, error)};
  if (file.fd < 0) return error;
  const uid_t me = ::geteuid();
  if ((st.st_uid != me && ::fchown(file.fd, me, ::getegid()) != 0) || ::fchmod(file.fd, 0600) != 0) {
    return LastError();
  }
  return Digest(file.fd, nullptr, kept.digest, kept.size);
}

std::error_code Return(const Folder& store, std::string_view storedName, const StoredFile& kept, const Folder& to,
                       std::string_view name, std::string_view temporary, const MoveSteps& reached) {
  struct stat st {};
  std::error_code error;
  Descriptor in{OpenRegular(FdOf(store), storedName, st, error)};
  if (in.fd < 0) return error;
  Sha256Digest digest{};
  std::uint64_t bytes = 0;
  if ((error = Digest(in.fd, nullptr, digest, bytes))) return error;
  if (bytes != kept.size || digest != kept.digest) return ErrorKind::kStoredFileChanged;
  if (Looked(to.Look(name), error).kind != EntryKind::kMissing) return std::make_error_code(std::errc::file_exists);
  if (error) return error;

  const bool giveOwner = ::geteuid() == 0;
  error = RenameAtNoReplace(FdOf(store), storedName, FdOf(to), name);
  if (!error) {
    reached(MoveStep::kRenamed);
    if ((giveOwner && ::fchown(in.fd, kept.owner, kept.group) != 0) ||
        ::fchmod(in.fd, static_cast<mode_t>(kept.mode)) != 0) {
      error = LastError();
      ::fchown(in.fd, st.st_uid, st.st_gid);
      ::fchmod(in.fd, 0600);
      RenameAtNoReplace(FdOf(to), name, FdOf(store), storedName);
      return error;
    }
    to.Sync();
    store.Sync();
    return {};
  }
  if (error != std::errc::cross_device_link) return error;

  Sha256Digest copied{};
  auto copy = VerifiedCopy(in.fd, st, to, kRestoreTempStem, kept, giveOwner, copied, error, temporary, &reached);
  if (!copy) return error;
  if (copied != kept.digest) return ErrorKind::kStoredFileChanged;
  if (auto done = copy->Commit(name, /*replace=*/false); !done) return CodeOf(done.error());
  reached(MoveStep::kCopyInPlace);
  if (::unlinkat(FdOf(store), std::string(storedName).c_str(), 0) != 0) {
    error = LastError();
    ::unlinkat(FdOf(to), std::string(name).c_str(), 0);
    to.Sync();
    return error;
  }
  store.Sync();
  reached(MoveStep::kSourceRemoved);
  return {};
}

std::error_code SettleReturned(const Folder& to, std::string_view name, const StoredFile& kept) {
  struct stat st {};
  std::error_code error;
  Descriptor file{OpenRegular(FdOf(to), name, st, error)};
  if (file.fd < 0) return error;
  // A file with other links is not the one given back (a link planted to
  // another file of those bytes), and its mode or owner is not changed.
  if (st.st_nlink != 1 || static_cast<std::uint64_t>(st.st_size) != kept.size) return ErrorKind::kStoredFileChanged;
  Sha256Digest digest{};
  std::uint64_t bytes = 0;
  if ((error = Digest(file.fd, nullptr, digest, bytes))) return error;
  if (bytes != kept.size || digest != kept.digest) return ErrorKind::kStoredFileChanged;
  // Owner first: a change of owner clears setuid and setgid.
  if (::geteuid() == 0 && ::fchown(file.fd, kept.owner, kept.group) != 0) return LastError();
  if (::fchmod(file.fd, static_cast<mode_t>(kept.mode)) != 0) return LastError();
  to.Sync();
  return {};
}

}  // namespace checked_move

}  // namespace drevlin
