#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/checked_move.h"
#include "platform/file_identity.h"
#include "rating/verdict.h"
#include "scan/json_writer.h"
#include "scan/quarantine_note.h"

namespace drevlin {

// The manifest's name inside the quarantine folder. Never given to a stored file.
inline constexpr std::string_view kManifestName = "manifest.jsonl";

// One finding inside an archive the quarantine took: what made it listed.
struct MemberRecord {
  // Its names in each archive, outermost first, joined by kMemberSeparator
  // ("bin/tool.exe", "inner.zip!x.exe"): the archive's exact bytes.
  std::string member;
  std::int32_t percent = 0;
  std::vector<RuleHit> rules;  // in firing order
};

// One file the quarantine took.
struct QuarantineRecord {
  std::string stored;    // its name in the quarantine folder
  std::string original;  // the absolute path it came from: the file system's exact bytes
  // The folder the user named (absolute, as given) that `original` lies
  // in: links are followed up to it and never below. Empty when unknown.
  std::string root;
  // `root` as the system resolved it when the file was taken, and that
  // folder's identity then: a restore goes back only into that very folder.
  // Empty and nullopt in records older versions wrote.
  std::string rootReal;
  std::optional<FileIdentity> rootId;
  std::int64_t time = 0; // when, in seconds since 1970-01-01 UTC
  // The highest percent among the file's findings (for an archive, its
  // members'), and the rules that fired for that finding, in firing order.
  std::int32_t percent = 0;
  std::vector<RuleHit> rules;
  // For an archive: the member findings it was taken for, highest first
  // (ties in the list's order). As many as fit the manifest's line; the
  // number left out of the line is counted in `membersLeftOut`.
  std::vector<MemberRecord> members;
  std::uint64_t membersLeftOut = 0;
  StoredFile kept;             // its mode, owner, size and SHA-256
  FileIdentity rated;          // the file that was rated (an intent's)
  // The temporary name a copy into the folder is made under (an intent's;
  // empty in intents older than the field): what a crash may leave there.
  std::string copyTemp;
  int line = 0;                // the manifest line that recorded it
};

// A restore or delete of a held file, announced before it happens and
// still open: no line yet says it happened or did not.
struct ReleaseIntent {
  enum class Kind : std::uint8_t { kRestore, kDelete };
  Kind kind = Kind::kRestore;
  std::string stored;
  std::string to;          // a restore's destination, its whole path
  FileIdentity folder;     // the identity of the folder it goes into
  std::string temporary;   // the name a copy takes in that folder before its rename
  int line = 0;
};

// A stored name is one plain name inside the quarantine folder: not empty,
// no separator, not "." or "..", no NUL, not the manifest's own name.
bool IsPlainStoredName(std::string_view name);

// The quarantine's record: a journal of one JSON object a line, appended to
// and never rewritten. Before a file is moved an {"event": "intent", ...}
// line announces it (the record's fields but the SHA-256, the rated file's
// "device" and "inode", and the "temp" name a copy is made under); after the move {"event": "quarantined", ...}
// records it whole, or {"event": "abandoned", "stored"} says it did not
// happen. A file given back gets {"event": "restored", "stored", "to",
// "time"}, announced before by {"event": "restore-intent", "stored", "to",
// "folder_device", "folder_inode", "temporary"}; a file deleted for good
// gets {"event": "deleted", "stored", "time"} after {"event":
// "delete-intent", "stored"}; "abandoned" closes either intent when
// nothing happened. An intent left without its outcome (a crash) is settled
// by the next run. A record may name its scan root's real path and identity
// ("root_real", "root_device", "root_inode"); older ones do not. An
// archive's record and its intent also carry "members": [{"member",
// "percent", "rules"}] and, when not all of them fit the line,
// "members_left_out"; older records and plain files have neither. A text that is not valid UTF-8 ("stored", "path", "root", "to") is
// written with U+FFFD in place of each bad byte and also as "<key>_bytes",
// its exact bytes as numbers, which a reader takes instead.
class QuarantineManifestReader;

class QuarantineManifest {
 public:
  // The longest line read, without its line end; a longer one is damaged
  // (kLineTooLong) and skipped unread. No line is ever written longer.
  static constexpr std::size_t kMaxLine = 64 * 1024;

  // Reads a manifest piece by piece (below).
  using Reader = QuarantineManifestReader;

  // Reads a manifest. A damaged line (cut short, not JSON, a field missing
  // or of the wrong kind, a stored name that is not a plain name, a restore
  // of a file not held, longer than kMaxLine) is skipped and listed in
  // Damaged(); the rest counts.
  static QuarantineManifest Parse(std::string_view bytes);

  // What is wrong with each damaged line (its kind and line), in order.
  const std::vector<QuarantineNote>& Damaged() const { return damaged_; }
  // Whether the last line lacks its line end (a write cut short): the next
  // line must start on a fresh one.
  bool EndsInsideALine() const { return endsInsideALine_; }

  // The records of the files still held, in the order they were taken.
  std::vector<const QuarantineRecord*> Held() const;
  const QuarantineRecord* FindHeld(std::string_view stored) const;
  // The intents with no outcome yet, in line order.
  std::vector<QuarantineRecord> Pending() const;
  // The restores and deletes announced with no outcome yet, in line order.
  std::vector<ReleaseIntent> PendingReleases() const;

  // The lines to append; each ends in '\n'.
  static std::string IntentLine(const QuarantineRecord& record);
  static std::string QuarantinedLine(const QuarantineRecord& record);
  static std::string AbandonedLine(std::string_view stored);
  static std::string RestoredLine(std::string_view stored, std::string_view to, std::int64_t time);
  static std::string ReleaseIntentLine(const ReleaseIntent& intent);
  static std::string DeletedLine(std::string_view stored, std::int64_t time);

  // What each line of that kind does, once it is written.
  void Intend(QuarantineRecord record);
  void Take(QuarantineRecord record);
  void Abandon(std::string_view stored);
  void Release(std::string_view stored);
  void IntendRelease(ReleaseIntent intent);
  void Delete(std::string_view stored);

  // The number of lines so far (a line cut short counts).
  int Lines() const { return lines_; }
  // After a write that may have left a line unfinished (open), or one that
  // ended its line.
  void MarkLineOpen(bool open) { endsInsideALine_ = open; }

 private:
  friend class QuarantineManifestReader;
  bool ReleaseHeld(std::string_view stored);
  void ParseLine(std::string_view text, int number);

  std::vector<QuarantineRecord> records_;  // every file taken, in order
  std::vector<bool> held_;                 // per record
  std::unordered_map<std::string, std::size_t> heldByName_;
  std::unordered_map<std::string, QuarantineRecord> pending_;
  std::unordered_map<std::string, ReleaseIntent> pendingReleases_;
  std::vector<QuarantineNote> damaged_;
  int lines_ = 0;
  bool endsInsideALine_ = false;
};

// Reads a manifest piece by piece, holding at most one line of kMaxLine
// bytes whatever the file holds: a longer line is passed over unread.
class QuarantineManifestReader {
 public:
  void Feed(std::string_view bytes);
  QuarantineManifest Finish() &&;

 private:
  void EndLine();
  QuarantineManifest manifest_;
  std::string line_;
  bool overlong_ = false;  // the line in hand passed kMaxLine: skipped to its end
};

// "2024-05-01T12:00:00Z".
std::string UtcTimeText(std::int64_t seconds);
// The time now, in seconds since 1970-01-01 UTC, as the manifest records it.
std::int64_t UnixTimeNow();

// One quarantined file as the listing shows it: the fields the manifest
// records it with (stored name, original path, root, time, percent, rules,
// an archive's members, mode, owner, group, size, SHA-256, access list), and `level`, its
// percent's level in words.
void PutListedRecord(JsonWriter& w, const QuarantineRecord& record, std::string_view level);

}  // namespace drevlin
