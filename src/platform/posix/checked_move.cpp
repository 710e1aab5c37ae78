#include "platform/checked_move.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include "platform/folder_handle.h"
#include "platform/folder_temp_file.h"
#include "platform/move_error.h"
#include "platform/posix/fd_io.h"

namespace drevlin {

namespace {

using posix::LastError;

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool SameFile(const struct stat& st, const FileIdentity& file) {
  return static_cast<std::uint64_t>(st.st_dev) == file.device && static_cast<std::uint64_t>(st.st_ino) == file.inode &&
         static_cast<std::uint64_t>(st.st_size) == file.size;
}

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

// Opens the regular file `name` of folder `dir` for reading, never through a
// link, and without blocking on anything that is not a regular file.
int OpenRegular(int dir, std::string_view name, struct stat& st, std::error_code& error) {
  const int fd = ::openat(dir, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno == ELOOP ? make_error_code(MoveError::kSymbolicLink) : LastError();
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISREG(st.st_mode) ? LastError() : make_error_code(MoveError::kNotRegularFile);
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
      if (auto error = copy->WriteAll(piece)) return error;
    }
  }
  digest = hash.Finish();
  return {};
}

// Copies the open file `in` (`st`) into a flushed, verified temporary file
// in `to` with `mode` and, for root, `owner`. The temporary file is removed
// again on failure or when the caller drops it.
std::optional<FolderTempFile> VerifiedCopy(int in, const struct stat& st, const FolderHandle& to,
                                           std::string_view stem, const StoredFile& kept, bool giveOwner,
                                           Sha256Digest& digest, std::error_code& error) {
  auto temp = FolderTempFile::Create(to, stem, 0600, error);
  if (!temp) return std::nullopt;
  std::uint64_t bytes = 0;
  if ((error = Digest(in, &*temp, digest, bytes))) return std::nullopt;
  struct stat after {};
  if (::fstat(in, &after) != 0 || bytes != static_cast<std::uint64_t>(st.st_size) || after.st_size != st.st_size ||
      after.st_mtim.tv_sec != st.st_mtim.tv_sec || after.st_mtim.tv_nsec != st.st_mtim.tv_nsec) {
    error = MoveError::kChangedWhileCopying;
    return std::nullopt;
  }
  if (::fsync(temp->Descriptor()) != 0) {
    error = LastError();
    return std::nullopt;
  }
  Sha256Digest readBack{};
  std::uint64_t readBytes = 0;
  if ((error = Digest(temp->Descriptor(), nullptr, readBack, readBytes))) return std::nullopt;
  if (readBytes != bytes || readBack != digest) {
    error = MoveError::kCopyMismatch;
    return std::nullopt;
  }
  // Owner first: a change of owner clears setuid and setgid.
  if ((giveOwner && ::fchown(temp->Descriptor(), kept.owner, kept.group) != 0) ||
      ::fchmod(temp->Descriptor(), static_cast<mode_t>(kept.mode)) != 0) {
    error = LastError();
    return std::nullopt;
  }
  error.clear();
  return temp;
}

// After a rename into the store: the file there must be the one rated (the
// name could have been swapped after it was looked at); it becomes the
// caller's plain data. Anything wrong renames it back.
std::error_code SettleRenamed(const FolderHandle& from, std::string_view name, const FileIdentity& rated,
                              const FolderHandle& store, std::string_view storedName, const EntryInfo& before,
                              StoredFile& kept) {
  auto undo = [&] { RenameAtNoReplace(store.Descriptor(), storedName, from.Descriptor(), name); };
  struct stat st {};
  std::error_code error;
  Descriptor file{OpenRegular(store.Descriptor(), storedName, st, error)};
  if (file.fd < 0 || !SameFile(st, rated)) {
    undo();
    return file.fd < 0 ? error : make_error_code(MoveError::kNotTheRatedFile);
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
std::error_code CopyIntoStore(const FolderHandle& from, std::string_view name, const FileIdentity& rated,
                              const FolderHandle& store, std::string_view storedName, const EntryInfo& before,
                              StoredFile& kept) {
  struct stat st {};
  std::error_code error;
  Descriptor in{OpenRegular(from.Descriptor(), name, st, error)};
  if (in.fd < 0) return error;
  if (!SameFile(st, rated)) return MoveError::kNotTheRatedFile;

  const StoredFile plain{.mode = 0600};
  Sha256Digest digest{};
  auto copy = VerifiedCopy(in.fd, st, store, kCopyTempStem, plain, /*giveOwner=*/false, digest, error);
  if (!copy) return error;
  if ((error = copy->Commit(storedName, /*replace=*/false))) return error;

  // The source goes only while its name still holds the rated file. If it
  // cannot go, the copy goes again, but only while the source is confirmed
  // there and whole (its name on the rated file, which still hashes as the
  // copy): the one sure copy is never the one removed.
  kept = StoredFile{before.mode, before.owner, before.group, static_cast<std::uint64_t>(st.st_size), digest};
  const EntryInfo now = from.Look(name, error);
  if (!error) error = CheckRated(now, rated);
  if (!error && ::unlinkat(from.Descriptor(), std::string(name).c_str(), 0) != 0) error = LastError();
  if (!error) {
    from.Sync();
    return {};
  }
  Sha256Digest again{};
  std::uint64_t bytes = 0;
  const bool named = now.kind == EntryType::kRegularFile && now.identity.device == rated.device &&
                     now.identity.inode == rated.inode;
  if (!named || Digest(in.fd, nullptr, again, bytes) || bytes != kept.size || again != digest) {
    store.Sync();
    return MoveError::kCopyKept;
  }
  ::unlinkat(store.Descriptor(), std::string(storedName).c_str(), 0);
  store.Sync();
  return error;
}

}  // namespace

std::error_code StoreFile(const FolderHandle& from, std::string_view name, const FileIdentity& rated,
                          const FolderHandle& store, std::string_view storedName, StoredFile& kept) {
  std::error_code error;
  const EntryInfo before = from.Look(name, error);
  if (error) return error;
  if ((error = CheckRated(before, rated))) return error;

  // A rename keeps the file's inode: only right for a file with no other
  // link (its mode change would reach them too) that the caller can own.
  const uid_t me = ::geteuid();
  if (before.links == 1 && (me == 0 || before.owner == me)) {
    error = RenameAtNoReplace(from.Descriptor(), name, store.Descriptor(), storedName);
    if (!error) return SettleRenamed(from, name, rated, store, storedName, before, kept);
    if (error != std::errc::cross_device_link) return error;
  } else if (store.Look(storedName, error).kind != EntryType::kMissing) {
    return std::make_error_code(std::errc::file_exists);
  }
  return CopyIntoStore(from, name, rated, store, storedName, before, kept);
}

std::error_code SettleStoredFile(const FolderHandle& store, std::string_view storedName, StoredFile& kept) {
  struct stat st {};
  std::error_code error;
  Descriptor file{OpenRegular(store.Descriptor(), storedName, st, error)};
  if (file.fd < 0) return error;
  const uid_t me = ::geteuid();
  if ((st.st_uid != me && ::fchown(file.fd, me, ::getegid()) != 0) || ::fchmod(file.fd, 0600) != 0) {
    return LastError();
  }
  return Digest(file.fd, nullptr, kept.digest, kept.size);
}

std::error_code ReturnFile(const FolderHandle& store, std::string_view storedName, const StoredFile& kept,
                           const FolderHandle& to, std::string_view name) {
  struct stat st {};
  std::error_code error;
  Descriptor in{OpenRegular(store.Descriptor(), storedName, st, error)};
  if (in.fd < 0) return error;
  Sha256Digest digest{};
  std::uint64_t bytes = 0;
  if ((error = Digest(in.fd, nullptr, digest, bytes))) return error;
  if (bytes != kept.size || digest != kept.digest) return MoveError::kStoredFileChanged;
  if (to.Look(name, error).kind != EntryType::kMissing) return std::make_error_code(std::errc::file_exists);
  if (error) return error;

  const bool giveOwner = ::geteuid() == 0;
  error = RenameAtNoReplace(store.Descriptor(), storedName, to.Descriptor(), name);
  if (!error) {
    if ((giveOwner && ::fchown(in.fd, kept.owner, kept.group) != 0) ||
        ::fchmod(in.fd, static_cast<mode_t>(kept.mode)) != 0) {
      error = LastError();
      ::fchown(in.fd, st.st_uid, st.st_gid);
      ::fchmod(in.fd, 0600);
      RenameAtNoReplace(to.Descriptor(), name, store.Descriptor(), storedName);
      return error;
    }
    to.Sync();
    store.Sync();
    return {};
  }
  if (error != std::errc::cross_device_link) return error;

  Sha256Digest copied{};
  auto copy = VerifiedCopy(in.fd, st, to, kRestoreTempStem, kept, giveOwner, copied, error);
  if (!copy) return error;
  if (copied != kept.digest) return MoveError::kStoredFileChanged;
  if ((error = copy->Commit(name, /*replace=*/false))) return error;
  if (::unlinkat(store.Descriptor(), std::string(storedName).c_str(), 0) != 0) {
    error = LastError();
    ::unlinkat(to.Descriptor(), std::string(name).c_str(), 0);
    to.Sync();
    return error;
  }
  store.Sync();
  return {};
}

}  // namespace drevlin
