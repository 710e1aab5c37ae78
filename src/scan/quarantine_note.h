#pragma once

#include <cstdint>
#include <string>
#include <optional>
#include <string_view>

#include "platform/error.h"

namespace drevlin {

// What opening the quarantine found or settled on its own, said to the user
// after the run: damaged manifest lines, moves a crash cut short, stored
// files gone. Each front end words these.
enum class NoteKind : std::uint8_t {
  // A manifest line skipped and left as it is.
  kLineCutShort,          // it has no line end (a write cut short)
  kLineNotAnEntry,        // not a JSON object with an "event"
  kLineBadField,          // a field of a quarantined file is missing or wrong
  kLineStoredOutside,     // it names a stored file that is not a plain name in the folder
  kLineTakenTwice,        // it quarantines again a file the manifest already holds
  kLineRestoreNotHeld,    // it restores a file the manifest does not hold
  kLineUnknownEvent,      // its "event" is none the manifest knows
  kLineTooLong,           // longer than a manifest line may be (QuarantineManifest::kMaxLine); not read
  // A move a crash cut short (the manifest's intent on `line`).
  kCutShortUnsettled,     // the stored name could not be looked at (`error`)
  kCutShortNotAFile,      // settled as not done: `stored` is not a regular file
  kCutShortSecondCopy,    // `path` is still there, its second copy `stored` could not be removed (`error`)
  kCutShortUndone,        // undone: `path` stays where it was
  kCutShortStoredUnreadable,  // `stored` could not be checked (`error`)
  kCutShortNotRecorded,   // completed, but the manifest could not record it (`error`)
  kCutShortCompleted,     // completed: `path` is held as `stored`
  // Other findings.
  kTemporaryNotRemoved,   // a temporary file an interrupted move left (`path`) could not be removed (`error`)
  kStoredFileGone,        // the record on `line` names `stored` (from `path`), which is gone from the folder
  kLineDeleteNotHeld,     // a manifest line deletes a file the manifest does not hold; skipped
  // A restore or delete a crash cut short (the manifest's intent on `line`).
  kRestoreCompleted,      // completed: `stored` is back as `path`
  kRestoreUndone,         // undone: `stored` stays held; nothing is at `path`
  kRestoreFolderGone,     // `path`'s folder is gone or another now: `stored` stays as it is
  kDeleteCompleted,       // completed: `stored` is deleted
};

inline constexpr NoteKind kLastNoteKind = NoteKind::kDeleteCompleted;

struct QuarantineNote {
  NoteKind kind = NoteKind::kLineNotAnEntry;
  int line = 0;            // the manifest line it concerns; 0 for none
  std::string stored;      // the stored name it concerns, if any
  std::string path;        // the original path or the file's whole path, if any
  // Why it could not be done, if that is what it says: the kind and the
  // system's error only, since the note names its own path.
  std::optional<Error> error;
};

// `error` as a note's reason: its kind and system error, without the
// operation and path it was said of.
inline Error NoteReason(const Error& error) { return Error{error.kind, error.system}; }

// A front end's wording `pattern` with "{line}", "{stored}" and "{path}"
// replaced by the values given, so each language puts them where it reads
// best.
std::string FilledWording(std::string_view pattern, int line, std::string_view stored, std::string_view path);
inline std::string FilledWording(std::string_view pattern, const QuarantineNote& note) {
  return FilledWording(pattern, note.line, note.stored, note.path);
}

}  // namespace drevlin
