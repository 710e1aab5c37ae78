#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace drevlin {

// What failed, where the system's own error number does not say it. The
// core never words an error: each front end says these in its own language.
enum class ErrorKind : std::uint8_t {
  kSystem = 0,           // the system's error says it all
  kSymbolicLink,         // the entry is a symbolic link; what it points to is not reached through it
  kFolderOnPathIsLink,   // a folder on the path is a symbolic link, which is not followed
  kNotRegularFile,       // the entry is a folder, device, FIFO or socket
  kNotTheRatedFile,      // another file than the one rated (swapped, or changed size)
  kChangedWhileCopying,  // the file changed while it was being copied
  kCopyMismatch,         // the copy does not read back as the original
  kStoredFileChanged,    // the stored file's size or SHA-256 is not the one recorded
  kDataNotOnDisk,        // a cloud placeholder: reading it would fetch its data
  kCopyKept,             // copied, but the source could neither be removed nor confirmed unchanged: both stay
  kNoFileName,           // the path ends in a separator: it names no file
  kNoHomeFolder,         // no home folder (HOME unset, no password entry) to hold the quarantine folder
  kNoQuarantineFolder,   // there is no quarantine folder (yet)
  kNoManifest,           // the quarantine folder has no manifest: nothing is known of what it holds
  kOwnedByOther,         // the quarantine folder or manifest belongs to another user: not used
  kOpenToOthers,         // others may write to the quarantine folder or manifest: not used
  kStoppedWhileBusy,     // stopped while another Drevlin held the quarantine folder: nothing was done
  kStopped,              // not tried: the run was stopped first
  kManifestFailedEarlier,  // not tried: the quarantine manifest could not be written for an earlier file
  kNotHeld,              // the quarantine holds no file stored under this name
  kStoredFileMissing,    // the stored file is not in the quarantine folder
  kRestoredNotRecorded,  // given back, but the manifest could not record it and still lists it
  kReplacedDuringScan,   // a folder the walk had listed was moved, or replaced by a link or a file, before it was entered
  kManifestIsLink,       // the quarantine manifest is a symbolic link, which is never followed: not used
  kManifestHasLinks,     // the quarantine manifest has other hard links: its lines would land in another file too; not used
  kQuarantinedNotRecorded,  // moved into the quarantine (the path), but its record could not be written
  kMovedMeanwhile,       // gone from its place: another run moved it meanwhile (the quarantine now holds it)
  kRecordTooLong,        // its record would pass the manifest's line limit: not moved
  kQuarantineFolder,     // a quarantine folder (the caller's or another user's): never walked nor scanned
  kOriginalFolderChanged,  // the folder a file was quarantined from is gone, or is no longer that folder
  kWatchLimitReached,    // the system's limit on watched folders is reached: the folder (the path) and later ones are not watched
  kTooSmallToRead,       // a regular file below the sizes its reader reads: typed and sized, never opened
  kTooLargeToRead,       // a regular file above the sizes its reader reads: typed and sized, never opened
  // An archive not fully read: each stops the reading of that archive, and
  // none is a finding. The path is the member chain inside the archive, if any.
  kArchiveTooManyMembers,  // more members than the limit
  kArchiveTooLarge,        // more bytes decompressed than the limit
  kArchiveRatio,           // a large member decompresses to many times its compressed size
  kArchiveTooDeep,         // archives nested deeper than the limit
  kArchiveOverlap,         // zip members whose data overlap (a bomb of shared data)
  kArchiveNestedTooLarge,  // a nested archive too large to open from memory: it is skipped, the rest read
  kArchiveDamaged,         // damaged or cut short: the members before the damage were read
  kArchiveEncrypted,       // encrypted members (or headers): those are not read, the rest are
  kMemberNotFound,         // the file named is no archive, or holds no member of that name that may be an image
  // One of the user's lists (allowed.txt, excluded.txt) or the folder that
  // holds them, not used: what it says decides what a scan keeps quiet about.
  kListOwnedByOther,       // another user owns it
  kListOpenToOthers,       // others may write to it
  kListIsLink,             // it is a symbolic link, which is not followed
  kListHasLinks,           // the list has other hard links: it could be changed through another name
  kListNotAFile,           // the list's name holds a folder, device or the like
  kListLineTooLong,        // the list holds a line too long to keep, which writing it back would lose
  kNotOnAllowList,         // the allow-list holds no entry of that SHA-256
};

// The last kind, for tables that word every one.
inline constexpr ErrorKind kLastErrorKind = ErrorKind::kNotOnAllowList;

// What was being done when it failed.
enum class Operation : std::uint8_t {
  kNone = 0,
  kOpen,
  kList,
  kRead,
  kWrite,
  kCreate,
  kMove,
  kCopy,
  kRemove,
  kLock,
  kRestore,
};

// The one error type that crosses the layers: our own kind where the system
// has none, the system's error where there is one, the operation and the
// path it concerns.
struct Error {
  ErrorKind kind = ErrorKind::kSystem;
  std::error_code system;
  Operation operation = Operation::kNone;
  std::string path;
  // The figure a limit was set at, for a limit passed (an archive's count of
  // members, bytes or depth): the words name the limit in use.
  std::uint64_t limit = 0;

  static Error System(std::error_code system, Operation operation = Operation::kNone, std::string path = {}) {
    return {ErrorKind::kSystem, system, operation, std::move(path)};
  }
  static Error Of(ErrorKind kind, Operation operation = Operation::kNone, std::string path = {},
                  std::error_code system = {}) {
    return {kind, system, operation, std::move(path)};
  }
  // A C library call's failure, from its errno.
  static Error OfErrno(int number, Operation operation = Operation::kNone, std::string path = {}) {
    return System(std::error_code(number, std::generic_category()), operation, std::move(path));
  }
  // The same failure, said of `operation` on `where` (a callee knows a
  // name, its caller the whole path).
  Error During(Operation doing, std::string where) const { return {kind, system, doing, std::move(where), limit}; }
  // The same error, naming the limit it passed.
  Error Limit(std::uint64_t figure) && {
    limit = figure;
    return std::move(*this);
  }
  // The same error, said of `where`.
  Error At(std::string where) && {
    path = std::move(where);
    return std::move(*this);
  }
  bool Is(ErrorKind k) const { return kind == k; }
  bool Is(std::errc code) const { return system == code; }
};

// A value or the error that kept it from being made, as `std::expected`.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const& { return std::get<1>(state_); }
  Error&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, Error> state_;
};

// Done, or the error that kept it from being done.
template <>
class Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}  // NOLINT: implicit by design

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const& { return error_; }
  Error&& error() && { return std::move(error_); }

 private:
  Error error_;
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace drevlin
