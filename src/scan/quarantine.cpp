#include "scan/quarantine.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/checked_move.h"
#include "platform/folder.h"
#include "platform/folder_temp_file.h"
#include "platform/path_separator.h"
#include "platform/temp_name.h"
#include "platform/trusted_folder.h"
#include "scan/scan_session.h"

namespace drevlin {

namespace {

// Room kept in a record's line for what only the move learns (an access
// list), so the record written after it still fits the manifest's limit.
constexpr std::size_t kRecordHeadroom = 16 * 1024;

// What a run needs besides the vault to tell a file another run moved
// meanwhile: the places the quarantine holds files from, read once.
class MovedElsewhere {
 public:
  explicit MovedElsewhere(const QuarantineVault& vault) : vault_(vault) {}

  // Whether the rated file `finding` of `original`, gone from its place,
  // was moved by another run: the quarantine holds a file of its size from
  // there. (Having waited for another run proves nothing: the file may just
  // have been deleted meanwhile, and whatever that run moved, its records,
  // read after the wait, hold.)
  bool Explains(const std::string& original, const Finding& finding) {
    if (!read_) {
      for (const QuarantineRecord* record : vault_.Manifest().Held()) held_.emplace(record->original, record->kept.size);
      read_ = true;
    }
    const auto [first, last] = held_.equal_range(original);
    for (auto it = first; it != last; ++it) {
      if (it->second == finding.file.size) return true;
    }
    return false;
  }

 private:
  const QuarantineVault& vault_;
  bool read_ = false;
  std::unordered_multimap<std::string, std::uint64_t> held_;
};
// The folder the scan started from, opened once for the run by the real
// path it had when the scan started, with no link followed; its identity
// goes into each record, so a restore finds that very folder again.
// None when it cannot be opened so: each file is then reached by its path.
std::optional<Folder> OpenScanRoot(const ScanSummary& scan) {
  if (scan.resolvedFolder.empty()) return std::nullopt;
  auto root = Folder::OpenNoFollow(scan.resolvedFolder);
  if (!root) return std::nullopt;
  return std::move(root).value();
}

// The folder that holds `finding`'s file (whose whole path is `whole`) and
// the file's name there. A path the walk built hangs from the scan root in
// names: they are opened one inside the other below the root's handle,
// never through a link and never by text again. A path given whole (not
// from this scan's walk) is opened by its text, links followed only as far
// as the scanned folder.
Result<Folder> OpenFindingFolder(const Finding& finding, const std::string& whole, const ScanSummary& scan,
                                 const std::optional<Folder>& root, std::string_view& name) {
  const std::vector<std::string_view> folders = finding.path.Folders();
  if (root && !folders.empty() && folders.front() == scan.folder) {
    name = finding.path.Name();
    std::vector<std::string_view> names;
    for (std::size_t i = 1; i < folders.size(); ++i) {
      std::string_view folder = folders[i];
      if (folder.ends_with(kPathSeparator)) folder.remove_suffix(1);
      names.push_back(folder);
    }
    return OpenBelow(*root, names);
  }
  const auto [folder, last] = SplitLastName(whole);
  name = last;
  if (name.empty()) return Error::Of(ErrorKind::kNoFileName);
  return OpenBelowTrusted(folder, scan.folder, scan.resolvedFolder);
}

// The rows of one file on the disk: a file of its own, or an archive with
// the rows of its members. What is moved is the file, once.
struct FileRows {
  std::vector<Finding> rows;  // in the list's order, so the highest first
};

// The rows that share `finding`'s file: its path on the disk and the
// identity it was rated with (a member's is its archive's).
std::string FileKey(const Finding& finding) {
  std::string key = finding.path.OnDisk().Whole();
  for (const std::uint64_t part : {finding.file.device, finding.file.inode, finding.file.inodeHigh, finding.file.size}) {
    key += '\0';
    key += std::to_string(part);
  }
  return key;
}

// The files of the ticked rows of `list`, in the order of their first row,
// each with every row it has (ticked or not: they all leave with it).
std::vector<FileRows> TickedFiles(const FindingList& list) {
  std::unordered_map<std::string, std::size_t> index;
  std::vector<FileRows> files;
  for (int r = 0; r < list.Count(); ++r) {
    if (!list.IsTicked(r)) continue;
    if (index.try_emplace(FileKey(list.At(r)), files.size()).second) files.emplace_back();
  }
  if (files.empty()) return files;
  for (int r = 0; r < list.Count(); ++r) {
    const Finding& finding = list.At(r);
    if (const auto found = index.find(FileKey(finding)); found != index.end()) {
      files[found->second].rows.push_back(finding);
    }
  }
  return files;
}

// The joined names of a member, as findings name it after the archive.
std::string MemberText(const EntryPath& path) {
  const std::span<const std::string> names = path.Members();
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += kMemberSeparator;  // (a name may be empty)
    text += names[i];
  }
  return text;
}

// What the record of a file keeps of its rows: the highest percent and
// that row's rules; for an archive, every member's finding, highest first.
void RecordRows(const std::vector<Finding>& rows, QuarantineRecord& record) {
  const Finding* highest = &rows.front();
  for (const Finding& row : rows) {
    if (row.Percent() > highest->Percent()) highest = &row;
    if (row.path.InArchive()) record.members.push_back({MemberText(row.path), row.Percent(), row.verdict.hits});
  }
  record.percent = highest->Percent();
  record.rules = highest->verdict.hits;
  std::stable_sort(record.members.begin(), record.members.end(),
                   [](const MemberRecord& a, const MemberRecord& b) { return a.percent > b.percent; });
}

// The longer of a record's two lines.
std::size_t LongestLine(const QuarantineRecord& record) {
  return std::max(QuarantineManifest::IntentLine(record).size(), QuarantineManifest::QuarantinedLine(record).size());
}

// The fewest bytes `member`'s object takes in a line: its name and each
// rule's object at their shortest, with what surrounds them.
std::size_t LeastSize(const MemberRecord& member) {
  constexpr std::size_t kAround = sizeof R"({"member":"","percent":0,"rules":[]},)" - 1;
  constexpr std::size_t kRule = sizeof R"({"points":0,"rule":"H1"},)" - 1;
  return kAround + member.member.size() + kRule * member.rules.size();
}

// Keeps as many of `members` (highest first) in `record` as let both of its
// lines fit `limit`, counting the rest as left out; false when not even
// the record without members fits. An archive of any number of members
// can so be taken.
bool FitMembers(QuarantineRecord& record, const std::vector<MemberRecord>& members, std::size_t limit) {
  const auto keep = [&](std::size_t count) {
    record.members.assign(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(count));
    record.membersLeftOut = members.size() - count;
  };
  // The first members whose objects alone pass the limit can never fit:
  // the search starts no higher, so no line it builds is much longer than
  // the limit, however many members there are or however long their names.
  std::size_t over = 0;
  std::size_t least = 0;
  while (over < members.size() && least <= limit) least += LeastSize(members[over++]);
  if (least <= limit) {
    keep(members.size());
    if (LongestLine(record) <= limit) return true;
  }
  std::size_t fits = 0;  // the most known to fit (or none)
  while (over - fits > 1) {  // `over` is known not to fit
    const std::size_t middle = fits + (over - fits) / 2;
    keep(middle);
    (LongestLine(record) <= limit ? fits : over) = middle;
  }
  keep(fits);
  return LongestLine(record) <= limit;
}

// Moves one file of ticked rows into the vault, announced in the manifest
// before and recorded after with what its rows found. Sets `journalFailed`
// when the announcement or the record could not be written (no further
// file moves then).
QuarantineMove StoreRows(QuarantineVault& vault, const FileRows& file, const ScanSummary& scan,
                         const std::optional<Folder>& root, MovedElsewhere& movedElsewhere, bool& journalFailed,
                         const MoveSteps& reached) {
  const Finding& finding = file.rows.front();
  QuarantineMove move;
  move.source = finding.path.OnDisk().Whole();
  std::string_view name;
  auto from = OpenFindingFolder(finding, move.source, scan, root, name);
  if (!from) {
    move.error = from.error();
    if (!move.error.Is(ErrorKind::kNoFileName)) {
      move.error.operation = Operation::kOpen;
      move.error.path = std::string(SplitLastName(move.source).first);
    }
    return move;
  }
  const auto look = from->Look(name);
  const EntryInfo before = look ? *look : EntryInfo{};
  QuarantineRecord record{.original = AbsolutePath(finding.path.OnDisk()),
                          .root = scan.folder.empty() ? std::string() : AbsolutePath(scan.folder),
                          .rootReal = scan.resolvedFolder,
                          .rootId = root ? std::optional(root->Id()) : std::nullopt,
                          .time = UnixTimeNow(),
                          .kept = {before.mode, before.owner, before.group, finding.file.size, {}},
                          .rated = finding.file};
  RecordRows(file.rows, record);
  const std::vector<MemberRecord> members = std::move(record.members);
  if (look && before.kind == EntryKind::kMissing && movedElsewhere.Explains(record.original, finding)) {
    move.error = Error::Of(ErrorKind::kMovedMeanwhile);
    return move;
  }
  StoredFile kept;
  Status stored;
  TempNames copyNames;
  const auto recorded = [&](Status written) {
    if (written) return;
    journalFailed = true;
    move.notRecorded = Error::Of(ErrorKind::kQuarantinedNotRecorded, Operation::kNone,
                                 vault.Path() + kPathSeparator + record.stored, written.error().system);
  };
  // The vault is locked, but a program that does not lock may still take a
  // name meanwhile; the next free one is tried then.
  for (int attempt = 0; attempt < 100; ++attempt) {
    record.stored = vault.FreeName(name);
    // A copy is made under a name the intent announces, so the clean-up
    // after a crash removes that one and nothing else.
    record.copyTemp = copyNames.Next(kCopyTempStem);
    // The intent carries the members too: a record a crash leaves to be
    // settled from its intent is then as whole as one written after the move.
    if (!FitMembers(record, members, QuarantineManifest::kMaxLine - kRecordHeadroom)) {
      move.error = Error::Of(ErrorKind::kRecordTooLong);
      return move;
    }
    if (auto journal = vault.Intend(record); !journal) {
      journalFailed = true;
      move.error = std::move(journal).error();
      return move;
    }
    if (reached) reached(MoveStep::kAnnounced);
    stored = StoreFile(*from, name, finding.file, vault.Folder(), record.stored, record.copyTemp, kept, reached);
    if (stored) break;
    if (stored.error().Is(ErrorKind::kCopyKept)) {
      // The rated file's copy may be the only one left: it is recorded, and
      // the row stays, since something may still be at the file's place.
      move.error = Error::Of(ErrorKind::kCopyKept, Operation::kNone, vault.Path() + kPathSeparator + record.stored);
      record.kept = kept;
      recorded(vault.Record(record));
      return move;
    }
    // Not moved: said so at once (a crash before it is settled as the same).
    vault.Abandon(record.stored);
    if (!stored.error().Is(std::errc::file_exists)) break;
  }
  if (!stored) {
    // The row names the file; the reason is what is said of it.
    move.error = Error{stored.error().kind, stored.error().system, Operation::kMove, {}};
    return move;
  }
  move.moved = true;
  move.destination = vault.Path() + kPathSeparator + record.stored;
  if (before.links > 1) move.otherLinks = before.links - 1;
  record.kept = kept;
  // Should this line not be written, the intent already on the disk is
  // settled by the next run; the user hears of it now.
  recorded(vault.Record(record));
  return move;
}

}  // namespace

int QuarantineRun::Failed() const {
  int failed = 0;
  for (const auto& move : moves) failed += move.moved ? 0 : 1;
  return failed;
}

int QuarantineRun::NotRecorded() const {
  int failed = 0;
  for (const auto& move : moves) failed += move.notRecorded ? 1 : 0;
  return failed;
}

std::vector<FolderId> QuarantineSkipFolders() {
  std::vector<FolderId> skip;
  if (const auto folder = QuarantineFolder()) {
    if (const auto id = IdentifyFolder(*folder)) skip.push_back(*id);
  }
  return skip;
}

QuarantineRun QuarantineTicked(ScanSession& session, const std::atomic<bool>* stop,
                               const std::function<void()>& waiting, const QuarantineTried& tried,
                               const MoveSteps& reached) {
  QuarantineRun run;
  run.folder = QuarantineFolder().value_or(std::string());
  auto vault = QuarantineVault::Open(QuarantineVault::Mode::kCreate, {waiting, stop}, &run.refused);
  if (!vault) {
    run.error = std::move(vault).error();
    run.interrupted = run.error->Is(ErrorKind::kStoppedWhileBusy);
    return run;
  }
  run.notes = vault->Notes();

  // The files of the ticked rows, top to bottom, as the list stands now.
  std::vector<FileRows> files;
  session.Exclusive([&] { files = TickedFiles(session.Findings()); });

  const ScanSummary scan = session.Summary();
  bool journalFailed = false;
  MovedElsewhere movedElsewhere(*vault);
  const std::optional<Folder> root = OpenScanRoot(scan);
  for (const FileRows& file : files) {
    if (journalFailed || (stop && stop->load())) {
      run.interrupted = run.interrupted || !journalFailed;
      run.moves.push_back({file.rows.front().path.OnDisk().Whole(), {}, false,
                           Error::Of(journalFailed ? ErrorKind::kManifestFailedEarlier : ErrorKind::kStopped)});
      continue;
    }
    run.moves.push_back(StoreRows(*vault, file, scan, root, movedElsewhere, journalFailed, reached));
    if (reached && run.moves.back().moved) reached(MoveStep::kRecorded);
    if (tried) {
      for (const Finding& row : file.rows) tried(row, run.moves.back());
    }
  }
  // The last records reach the disk; should they not, the last file moved
  // is said as not recorded (its intent is on the disk for the next run).
  if (const Status flushed = vault->Flush(); !flushed) {
    for (auto move = run.moves.rbegin(); move != run.moves.rend(); ++move) {
      if (!move->moved) continue;
      if (!move->notRecorded) {
        move->notRecorded = Error::Of(ErrorKind::kQuarantinedNotRecorded, Operation::kNone, move->destination,
                                      flushed.error().system);
      }
      break;
    }
  }

  // Rows go only once their files' records are written: every row of a
  // file moved, ticked or not.
  std::unordered_set<std::int32_t> moved;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!run.moves[i].moved) continue;
    for (const Finding& row : files[i].rows) moved.insert(row.discovery);
  }
  session.Exclusive([&] {
    FindingList& list = session.Findings();
    for (int r = list.Count() - 1; r >= 0; --r) {
      if (moved.contains(list.At(r).discovery)) list.Remove(r);
    }
  });
  return run;
}

}  // namespace drevlin
