/*
 * Puts errors and quarantine notes into English sentences. Two tables hold one wording per kind
 * and are indexed by the kind's number, so their rows must follow the enums; the build checks
 * this. ErrorText takes a wording from the table, or for a system error the system's own words,
 * and adds the path and the failed operation where the wording does not already place the path.
 * NoteText fills a note's line, stored name and path into its wording. Values shown on a terminal
 * are escaped before they enter a sentence.
 */
#include "cli/error_texts.h"

#include <array>

#include "cli/terminal_text.h"
#include "scan/json_fields.h"

namespace drevlin::cli {

namespace {

// The kind is not needed for the lookup, which goes by position; it is there so that the build can
// compare each row with its place. The text points at a string literal and so stays valid for the
// whole run.
struct KindWording {
  ErrorKind kind;
  std::string_view text;  // "{path}" stands for the error's path
};

// In ErrorKind order; kSystem is said by the system's error.
constexpr std::array<KindWording, static_cast<std::size_t>(kLastErrorKind) + 1> kKindTexts{{
    {ErrorKind::kSystem, ""},
    {ErrorKind::kSymbolicLink,
     "it is a symbolic link: the file that was rated is what it points to, and that is not moved through a link"},
    {ErrorKind::kFolderOnPathIsLink, "a folder on its path is a symbolic link, which is not followed"},
    {ErrorKind::kNotRegularFile, "it is no longer a regular file"},
    {ErrorKind::kNotTheRatedFile, "it is no longer the file that was rated"},
    {ErrorKind::kChangedWhileCopying, "it changed while it was being copied"},
    {ErrorKind::kCopyMismatch, "the copy did not read back as the original"},
    {ErrorKind::kStoredFileChanged, "the stored file's size or SHA-256 differs from the record"},
    {ErrorKind::kDataNotOnDisk, "its data is not on this disk (a cloud placeholder), and reading it would download it"},
    {ErrorKind::kCopyKept,
     "it could not be removed after it was copied and is no longer the file that was rated, so the copy of the rated "
     "file is kept in the quarantine too (as {path})"},
    {ErrorKind::kNoFileName, "the path names no file"},
    {ErrorKind::kNoHomeFolder,
     "there is no home folder to hold the quarantine folder (HOME is not set and the user has no password entry)"},
    {ErrorKind::kNoQuarantineFolder, "there is no quarantine folder {path}"},
    {ErrorKind::kNoManifest, "the quarantine manifest {path} is missing, so nothing is known of what the folder holds"},
    {ErrorKind::kOwnedByOther,
     "{path} belongs to another user: it is not used, since whoever else can change it could make a restore put "
     "files where they choose; move it aside, or make it yours alone"},
    {ErrorKind::kOpenToOthers,
     "others may write to {path}: it is not used, since whoever else can change it could make a restore put files "
     "where they choose; move it aside, or make it yours alone"},
    {ErrorKind::kStoppedWhileBusy,
     "stopped while another Drevlin was using the quarantine folder {path}: nothing was done"},
    {ErrorKind::kStopped, "not tried: it was interrupted"},
    {ErrorKind::kManifestFailedEarlier, "not tried: the quarantine manifest could not be written"},
    {ErrorKind::kNotHeld, "the quarantine holds no file stored as this name"},
    {ErrorKind::kStoredFileMissing, "the stored file is not in the quarantine folder"},
    {ErrorKind::kRestoredNotRecorded, "{path} is back, but the quarantine manifest could not record it and still lists it"},
    {ErrorKind::kReplacedDuringScan, "moved or replaced during the scan"},
    {ErrorKind::kManifestIsLink,
     "the quarantine manifest {path} is a symbolic link: it is not used, since a link would send the journal into "
     "whatever file it points to; remove the link and put the manifest itself there (or move the folder aside)"},
    {ErrorKind::kManifestHasLinks,
     "the quarantine manifest {path} has other hard links: it is not used, since every line written to it would "
     "land in those other files too; move it aside, or copy it to a file of its own in its place"},
    {ErrorKind::kQuarantinedNotRecorded,
     "it is held in the quarantine as {path}, but the quarantine manifest could not record it; the next run "
     "records it"},
    {ErrorKind::kMovedMeanwhile, "moved meanwhile by another run"},
    {ErrorKind::kRecordTooLong,
     "its path is too long for the quarantine manifest (a line is at most 64 KiB), so it is not moved"},
    {ErrorKind::kQuarantineFolder, "skipped: a quarantine folder"},
    {ErrorKind::kOriginalFolderChanged,
     "the folder it was quarantined from, {path}, is gone or is no longer that folder (it may have been moved, or "
     "replaced by a link), so nothing is put there; --restore-to DIR puts the file into a folder you name"},
    {ErrorKind::kArchiveTooManyMembers, "archive limit: more than 10,000 members"},
    {ErrorKind::kArchiveTooLarge, "archive limit: more than 400 MiB decompressed"},
    {ErrorKind::kArchiveRatio, "archive limit: a member past 1 MiB decompresses to more than 100 times its size"},
    {ErrorKind::kArchiveTooDeep, "archive limit: archives nested more than 5 deep"},
    {ErrorKind::kArchiveOverlap, "archive limit: members whose data overlap"},
    {ErrorKind::kArchiveNestedTooLarge, "archive limit: a nested archive larger than 16 MiB is not opened ({path})"},
    {ErrorKind::kArchiveDamaged, "damaged: not fully read"},
    {ErrorKind::kArchiveEncrypted, "encrypted: members not read"},
}};

// Built like KindWording, with the kind beside the text for the same order check. A wording may
// leave out values it has no use for: kTemporaryNotRemoved names the path alone.
struct NoteWording {
  NoteKind kind;
  std::string_view text;  // "{line}", "{stored}" and "{path}" stand for the note's values
};

// In NoteKind order.
constexpr std::array<NoteWording, static_cast<std::size_t>(kLastNoteKind) + 1> kNoteTexts{{
    {NoteKind::kLineCutShort,
     "the quarantine manifest {path}: line {line} is cut short (no line end); it is skipped and left as it is"},
    {NoteKind::kLineNotAnEntry,
     "the quarantine manifest {path}: line {line} is not a manifest entry; it is skipped and left as it is"},
    {NoteKind::kLineBadField,
     "the quarantine manifest {path}: line {line} lacks a field of a quarantined file or has a wrong one; it is "
     "skipped and left as it is"},
    {NoteKind::kLineStoredOutside,
     "the quarantine manifest {path}: line {line} names a stored file outside the quarantine folder ({stored}); it "
     "is skipped and left as it is"},
    {NoteKind::kLineTakenTwice,
     "the quarantine manifest {path}: line {line} quarantines again a file the manifest already holds ({stored}); "
     "it is skipped and left as it is"},
    {NoteKind::kLineRestoreNotHeld,
     "the quarantine manifest {path}: line {line} is a restore of a file the manifest does not hold ({stored}); it "
     "is skipped and left as it is"},
    {NoteKind::kLineUnknownEvent,
     "the quarantine manifest {path}: line {line} has an unknown event; it is skipped and left as it is"},
    {NoteKind::kLineTooLong,
     "the quarantine manifest {path}: line {line} is longer than 64 KiB, more than any record; it is skipped unread "
     "and left as it is"},
    {NoteKind::kCutShortUnsettled, "line {line} of the quarantine manifest: a move cut short cannot be settled"},
    {NoteKind::kCutShortNotAFile,
     "line {line} of the quarantine manifest: a move cut short is settled as not done, since {stored} in the "
     "quarantine folder is not a regular file"},
    {NoteKind::kCutShortSecondCopy,
     "line {line} of the quarantine manifest: a move cut short left a second copy of {path} as {stored}, which "
     "could not be removed"},
    {NoteKind::kCutShortUndone,
     "line {line} of the quarantine manifest: a move cut short was undone: {path} stays where it was"},
    {NoteKind::kCutShortStoredUnreadable,
     "line {line} of the quarantine manifest: a move cut short left {stored}, which cannot be settled"},
    {NoteKind::kCutShortNotRecorded, "line {line} of the quarantine manifest: a move cut short cannot be recorded"},
    {NoteKind::kCutShortCompleted,
     "line {line} of the quarantine manifest: a move cut short was completed: {path} is held as {stored}"},
    {NoteKind::kTemporaryNotRemoved, "a temporary file an interrupted move left, {path}, could not be removed"},
    {NoteKind::kStoredFileGone,
     "line {line} of the quarantine manifest: the stored file {stored} (from {path}) is gone from the quarantine "
     "folder"},
    {NoteKind::kLineDeleteNotHeld,
     "the quarantine manifest {path}: line {line} deletes a file the manifest does not hold ({stored}); it is "
     "skipped and left as it is"},
    {NoteKind::kRestoreCompleted,
     "line {line} of the quarantine manifest: a restore cut short was completed: {stored} is back as {path}"},
    {NoteKind::kRestoreUndone,
     "line {line} of the quarantine manifest: a restore cut short was undone: {stored} stays in the quarantine"},
    {NoteKind::kRestoreFolderGone,
     "line {line} of the quarantine manifest: a restore cut short cannot be checked, since the folder of {path} is "
     "gone or is another folder now; {stored} stays as it is"},
    {NoteKind::kDeleteCompleted,
     "line {line} of the quarantine manifest: a delete cut short was completed: {stored} is deleted"},
}};

// Compares each row's kind with its index. The lookups index without searching, so two swapped
// rows would otherwise give each kind the other's sentence. A forgotten row is caught as well: the
// rows after it move up by one, and the last element of the array is zero-filled, so its kind is 0
// and not its index.
template <typename Row, std::size_t N>
constexpr bool InKindOrder(const std::array<Row, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].kind) != i) return false;
  }
  return true;
}
// A new kind needs its row at the same position as in the enum, and the last-kind constant that
// sizes the table must move along when the enum grows at its end; otherwise the build stops here
// or at the table.
static_assert(InKindOrder(kKindTexts), "kKindTexts rows must stand in ErrorKind order");
static_assert(InKindOrder(kNoteTexts), "kNoteTexts rows must stand in NoteKind order");

// With no default label, compilers that warn about unhandled enumerators can point here when an
// operation is added. kNone gives an empty verb, which ErrorText avoids by testing for it before
// it builds "cannot ...".
std::string_view OperationVerb(Operation operation) {
  switch (operation) {
    case Operation::kNone: break;
    case Operation::kOpen: return "open";
    case Operation::kList: return "list";
    case Operation::kRead: return "read";
    case Operation::kWrite: return "write";
    case Operation::kCreate: return "create";
    case Operation::kMove: return "move";
    case Operation::kCopy: return "copy";
    case Operation::kRemove: return "remove";
    case Operation::kLock: return "lock";
    case Operation::kRestore: return "restore";
  }
  return {};
}

// The system's words, never an empty line.
std::string SystemWords(const std::error_code& error) {
  // If the library has no message for the code, the number stands in, as in "error 1234".
  std::string words = error.message();
  return words.empty() ? "error " + std::to_string(error.value()) : words;
}

// Holds a portable condition, not a platform's error number, so one row can match the codes of
// different systems.
struct Reason {
  std::errc code;
  std::string_view text;
};

// Where the system's words mislead (a file another program holds open is
// "Device or resource busy"), our own come first, the system's in brackets.
// The other system errors already say what happened in English.
constexpr std::array<Reason, 3> kReasons{{
    {std::errc::device_or_resource_busy, "the file is in use by another program"},
    {std::errc::text_file_busy, "the file is in use by another program"},
    {std::errc::not_a_directory, "not a folder (it is a file)"},
}};

// A system error in words: ours where the table has them, then the system's.
std::string SystemReason(const std::error_code& error) {
  for (const Reason& reason : kReasons) {
    // Comparing an error_code with a std::errc asks the code's category whether the two are
    // equivalent, so a native code that maps to the condition matches too. On Linux EBUSY becomes
    // "the file is in use by another program (Device or resource busy)".
    if (error == reason.code) {
      return std::string(reason.text) + " (" + SystemWords(error) + ")";
    }
  }
  return SystemWords(error);
}

}  // namespace

// For kSystem this is an empty string, since that text depends on the error code; ErrorText
// handles the kind separately. A value past the last kind makes at() throw std::out_of_range
// instead of reading beyond the table.
std::string_view ErrorKindText(ErrorKind kind) { return kKindTexts.at(static_cast<std::size_t>(kind)).text; }

// Returns the wording with its placeholders still in it; NoteText fills them. The lookup is
// bounds-checked in the same way as for errors.
std::string_view NoteKindText(NoteKind kind) { return kNoteTexts.at(static_cast<std::size_t>(kind)).text; }

// Builds the reason first and then decides what goes before it. With kNoFileName, the operation
// kMove and the path "/a/" the result is "cannot move /a/: the path names no file".
std::string ErrorText(const Error& error, PathsIn paths) {
  // Escaped before it is filled in, so the same form appears whether the path lands inside the
  // wording or in front of it. For JSON it must stay exact.
  const std::string path = paths == PathsIn::kTerminal ? DisplayText(error.path) : error.path;
  const std::string_view wording = ErrorKindText(error.kind);
  std::string text;
  if (error.kind == ErrorKind::kSystem) {
    text = SystemReason(error.system);
  } else {
    // Error wordings have no place for a line or a stored name, hence the 0 and the empty text.
    text = FilledWording(wording, 0, {}, path);
    // An error with a kind of its own may also carry a system code; its words follow in brackets,
    // without the replacements of SystemReason.
    if (error.system) text += " (" + SystemWords(error.system) + ")";
    // The wording names the path where it has its place.
    if (wording.find("{path}") != std::string_view::npos) return text;
  }
  // Without a path there is nothing to say the operation was done to, so the verb is dropped too
  // and the reason stands alone.
  if (path.empty()) return text;
  // With no operation the path leads directly: "/a.zip: archive limit: members whose data
  // overlap".
  if (error.operation == Operation::kNone) return path + ": " + text;
  return "cannot " + std::string(OperationVerb(error.operation)) + " " + path + ": " + text;
}

// Suits any error from opening the quarantine: other kinds than the two refusals come back as the
// plain text, and `refused` is not looked at.
std::string ErrorText(const Error& error, const RefusedOwner& refused) {
  std::string text = ErrorText(error);
  if (!error.Is(ErrorKind::kOwnedByOther) && !error.Is(ErrorKind::kOpenToOthers)) return text;
  text += " (owner " + DisplayText(refused.owner);
  // A mode of 0 is taken as not given, and the bracket then holds the owner alone: " (owner
  // root)".
  if (refused.mode != 0) text += ", mode " + OctalMode(refused.mode);
  return text + ")";
}

// The stored name and the path are escaped for a terminal here with no choice of an exact form,
// unlike in ErrorText.
std::string NoteText(const QuarantineNote& note) {
  std::string text =
      FilledWording(NoteKindText(note.kind), note.line, DisplayText(note.stored), DisplayText(note.path));
  // The system's words come after a colon at the end: "a temporary file an interrupted move left,
  // /q/t, could not be removed: Permission denied".
  if (note.system) text += ": " + SystemWords(note.system);
  return text;
}

}  // namespace drevlin::cli
