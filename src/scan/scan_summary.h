#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"

namespace drevlin {

// An entry a scan could not read, and why: a file that could not be opened
// or read, a folder that could not be opened or listed to its end (its path
// ends with the separator). The error names no path: `path` says where.
// A quarantine folder the walk met is noted here too (its error
// ErrorKind::kQuarantineFolder): skipped by design, not unreadable.
struct UnreadableEntry {
  std::string path;
  bool folder = false;
  Error error;
  // An archive whose reading began and stopped partway: `path` says where
  // (the archive, then the members that led there).
  bool archive = false;

  bool Skipped() const { return error.Is(ErrorKind::kQuarantineFolder); }
  // An archive opened but not read to its end (a limit, damage, encryption).
  bool NotFullyRead() const;
};

// Whether `error` is one that stops or cuts short the reading of an
// archive: a limit passed, damage, encrypted members.
inline bool StopsArchive(const Error& error) {
  return error.kind >= ErrorKind::kArchiveTooManyMembers && error.kind <= ErrorKind::kArchiveEncrypted;
}

inline bool UnreadableEntry::NotFullyRead() const { return archive || StopsArchive(error); }

// `error` as an unreadable entry keeps it: the reason alone (with the limit
// it passed, which its words name), without the operation and the path,
// which the entry says itself.
inline Error ReasonOf(const Error& error) {
  return Error::Of(error.kind, Operation::kNone, {}, error.system).Limit(error.limit);
}

enum class ScanEnd : std::uint8_t { kNotRun, kRunning, kFinished, kStopped };

// How a scan stands or ended.
struct ScanSummary {
  std::string folder;            // as walked: it ends with the separator
  // `folder` as the system resolved it when the scan started (links
  // followed); empty when it could not be. The folder the user named is
  // trusted as it was then: the quarantine follows no link below it.
  std::string resolvedFolder;
  ScanEnd end = ScanEnd::kNotRun;
  std::int32_t scanned = 0;      // files rated: the number the scanned count ends at
  std::int32_t suspicious = 0;   // findings made
  std::int64_t allowed = 0;      // findings kept from the list: their content is marked safe
  std::int64_t archives = 0;     // archives opened, nested ones included
  std::int64_t membersRated = 0; // members of archives rated
  std::int64_t excludedFiles = 0;    // files the exclusions left unopened
  std::int64_t excludedFolders = 0;  // folders they left unentered
  bool logWritten = false;
  std::optional<Error> logError;  // why the log could not be written, when it was to be
  // What the walk could not read, in the order met: a scan with any is
  // incomplete. The quarantine folders it skipped are listed among them.
  std::vector<UnreadableEntry> unreadable;

  // Files and folders that could not be read, and quarantine folders skipped.
  int UnreadableFiles() const;
  int UnreadableFolders() const;
  int SkippedFolders() const;
};

}  // namespace drevlin
