#include "scan/quarantine_restore.h"

#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "platform/checked_move.h"
#include "platform/folder.h"
#include "platform/folder_temp_file.h"
#include "platform/home_folder.h"
#include "platform/path_separator.h"
#include "platform/resolved_path.h"
#include "platform/temp_name.h"
#include "platform/trusted_folder.h"
#include "scan/quarantine_vault.h"

namespace drevlin {

namespace {

// Where the folders the user named stood when the command began: each is
// resolved once, then no link below it is followed.
class TrustedFolders {
 public:
  const std::string& Resolved(const std::string& folder) {
    auto found = resolved_.find(folder);
    if (found == resolved_.end()) {
      auto resolved = ResolvedPath(folder);
      found = resolved_.emplace(folder, resolved ? std::move(resolved).value() : std::string()).first;
    }
    return found->second;
  }

 private:
  std::unordered_map<std::string, std::string> resolved_;
};

// The folder `record`'s file goes back into: the folder the user names now
// (`intoFolder`, trusted as named), else the one it came from, reached
// through the very folder its scan started from, with no link followed on
// the way. A record older versions wrote, without that folder's identity,
// is reached as its root resolves now, but no link is followed below the
// user's home folder (when it lies there) or else its root.
Result<Folder> OpenDestination(const QuarantineRecord& record, const std::string& folder,
                               const std::string& intoFolder, TrustedFolders& trusted) {
  if (!intoFolder.empty()) return OpenBelowTrusted(folder, folder, trusted.Resolved(folder));
  if (record.rootId) return OpenBelowRecorded(folder, record.root, record.rootReal, *record.rootId);
  std::string top = record.root;
  if (const auto home = HomeFolder()) {
    const std::string homeTop = WithTrailingSeparator(*home);
    if (WithTrailingSeparator(folder).starts_with(homeTop)) top = homeTop;
  }
  return OpenBelowTrusted(folder, top, top.empty() ? std::string() : trusted.Resolved(top));
}

// Where `record`'s file goes: into `intoFolder` when given, else back to
// its original path.
std::string DestinationOf(const QuarantineRecord& record, const std::string& intoFolder) {
  if (intoFolder.empty()) return record.original;
  return WithTrailingSeparator(AbsolutePath(intoFolder)) + std::string(SplitLastName(record.original).second);
}

// A restore announced in the manifest, ready to move.
struct Announced {
  std::size_t result = 0;  // its place in the run's results
  Folder to;
  std::string name;
  StoredFile kept;
  ReleaseIntent intent;
};

// Finds the destination of `stored` and writes its intent, with the name a
// copy across file systems takes on its way in (the caller flushes it):
// nullopt with `result`'s error when it cannot go.
std::optional<Announced> Announce(QuarantineVault& vault, const std::string& stored, const std::string& intoFolder,
                                  TrustedFolders& trusted, TempNames& temporaries, RestoreResult& result) {
  const QuarantineRecord* record = vault.Manifest().FindHeld(stored);
  if (record == nullptr) {
    result.error = Error::Of(ErrorKind::kNotHeld);
    return std::nullopt;
  }
  const auto [originalFolder, name] = SplitLastName(record->original);
  const std::string folder = intoFolder.empty() ? std::string(originalFolder) : AbsolutePath(intoFolder);
  result.destination = DestinationOf(*record, intoFolder);

  auto to = OpenDestination(*record, folder, intoFolder, trusted);
  if (!to) {
    result.error = to.error();
    if (!result.error.Is(ErrorKind::kOriginalFolderChanged)) {
      result.error.operation = Operation::kOpen;
      result.error.path = folder;
    }
    return std::nullopt;
  }
  // An entry there now is said at once, with no intent: settling one must
  // never take a file that was there before for the one given back.
  if (const auto there = to->Look(name); !there || there->kind != EntryKind::kMissing) {
    result.error = there ? Error{ErrorKind::kSystem, std::make_error_code(std::errc::file_exists), Operation::kRestore, {}}
                         : Error{there.error().kind, there.error().system, Operation::kRestore, {}};
    return std::nullopt;
  }
  Announced announced{.to = std::move(to).value(), .name = std::string(name), .kept = record->kept};
  announced.intent = {.stored = stored,
                      .to = result.destination,
                      .folder = announced.to.Id(),
                      .temporary = temporaries.Next(kRestoreTempStem)};
  if (auto written = vault.IntendRelease(announced.intent, /*flush=*/false); !written) {
    result.error = std::move(written).error();
    return std::nullopt;
  }
  return announced;
}

// Moves one announced file back; a failure moved nothing and closes its
// intent.
void MoveBack(QuarantineVault& vault, const Announced& announced, RestoreResult& result, const MoveSteps& reached) {
  const std::string& stored = announced.intent.stored;
  // The stored file is reached through the quarantine folder's handle, by
  // its plain name alone.
  const Status returned = ReturnFile(vault.Folder(), stored, announced.kept, announced.to, announced.name,
                                     announced.intent.temporary, reached);
  if (returned) {
    result.restored = true;
    return;
  }
  // Nothing moved: said so (a crash before this is settled as the same).
  vault.Abandon(stored);
  if (returned.error().Is(std::errc::no_such_file_or_directory)) {
    result.error = Error::Of(ErrorKind::kStoredFileMissing, Operation::kRestore, {}, returned.error().system);
    return;
  }
  // An entry at the destination (EEXIST) is the system's to say; each front
  // end adds how to put the file elsewhere.
  result.error = Error{returned.error().kind, returned.error().system, Operation::kRestore, {}};
}

// The held records whose stored file is gone, named with their line.
void NoteGoneFiles(const QuarantineVault& vault, std::vector<QuarantineNote>& notes) {
  for (const QuarantineRecord* record : vault.Manifest().Held()) {
    const auto look = vault.Folder().Look(record->stored);
    if (look && look->kind == EntryKind::kMissing) {
      notes.push_back({.kind = NoteKind::kStoredFileGone,
                       .line = record->line,
                       .stored = record->stored,
                       .path = record->original});
    }
  }
}

}  // namespace

int RestoreRun::Failed() const {
  int failed = 0;
  for (const auto& result : results) failed += result.restored ? 0 : 1;
  return failed;
}

bool IsOwnQuarantineFolder(const std::string& folder) {
  const auto quarantine = QuarantineFolder();
  if (!quarantine) return false;
  const auto held = IdentifyFolder(*quarantine);
  const auto chosen = IdentifyFolder(AbsolutePath(folder));
  return held && chosen && *held == *chosen;
}

QuarantineListing ListQuarantined(const VaultWait& wait) {
  QuarantineListing listing;
  listing.folder = QuarantineFolder().value_or(std::string());
  auto vault = QuarantineVault::Open(QuarantineVault::Mode::kExisting, wait, &listing.refused);
  if (!vault) {
    listing.error = std::move(vault).error();
    listing.interrupted = listing.error->Is(ErrorKind::kStoppedWhileBusy);
    return listing;
  }
  listing.notes = vault->Notes();
  NoteGoneFiles(*vault, listing.notes);
  for (const QuarantineRecord* record : vault->Manifest().Held()) listing.held.push_back(*record);
  return listing;
}

RestoreRun RestoreQuarantined(std::span<const std::string> storedNames, const std::string& intoFolder,
                              const VaultWait& wait) {
  RestoreRun run;
  run.folder = QuarantineFolder().value_or(std::string());
  auto vault = QuarantineVault::Open(QuarantineVault::Mode::kExisting, wait, &run.refused);
  if (!vault) {
    run.error = std::move(vault).error();
    run.interrupted = run.error->Is(ErrorKind::kStoppedWhileBusy);
    return run;
  }
  run.notes = vault->Notes();
  TrustedFolders trusted;
  TempNames temporaries;
  const auto stopped = [&wait] { return wait.stop != nullptr && wait.stop->load(); };
  // Intents are written a batch at a time and flushed once for the batch,
  // before any file of it moves: one flush per batch, not per file.
  constexpr std::size_t kAnnouncedTogether = 64;
  bool journalFailed = false;
  for (std::size_t next = 0; next < storedNames.size() && !journalFailed;) {
    std::vector<Announced> batch;
    // Two files for one destination never share a batch: the second's
    // intent is written only once the first has gone back, or not.
    std::unordered_set<std::string> destinations;
    for (; next < storedNames.size() && batch.size() < kAnnouncedTogether; ++next) {
      const std::string& stored = storedNames[next];
      if (const QuarantineRecord* record = vault->Manifest().FindHeld(stored);
          record != nullptr && !destinations.insert(DestinationOf(*record, intoFolder)).second) {
        break;
      }
      if (stopped()) {
        run.interrupted = true;
        run.results.push_back({stored, {}, false, Error::Of(ErrorKind::kStopped)});
        continue;
      }
      run.results.push_back({.stored = stored});
      if (auto announced = Announce(*vault, stored, intoFolder, trusted, temporaries, run.results.back())) {
        announced->result = run.results.size() - 1;
        batch.push_back(std::move(*announced));
      }
    }
    if (batch.empty()) continue;
    if (auto flushed = vault->Flush(/*withFolder=*/false); !flushed) {
      for (const Announced& announced : batch) {
        vault->Abandon(announced.intent.stored);
        run.results[announced.result].error = flushed.error();
      }
      continue;
    }
    if (wait.reached) wait.reached(MoveStep::kAnnounced);
    for (const Announced& announced : batch) {
      RestoreResult& result = run.results[announced.result];
      if (journalFailed || stopped()) {
        vault->Abandon(announced.intent.stored);
        run.interrupted = run.interrupted || !journalFailed;
        result.error = Error::Of(journalFailed ? ErrorKind::kManifestFailedEarlier : ErrorKind::kStopped);
        continue;
      }
      MoveBack(*vault, announced, result, wait.reached);
      // Recorded at once, a line each: a file given back must not be
      // listed as held.
      if (!result.restored) continue;
      if (auto recorded = vault->Restored(announced.intent.stored, result.destination, UnixTimeNow()); !recorded) {
        run.error = Error::Of(ErrorKind::kRestoredNotRecorded, Operation::kNone, result.destination,
                              recorded.error().system);
        journalFailed = true;
        continue;
      }
      if (wait.reached) wait.reached(MoveStep::kRecorded);
    }
  }
  vault->Flush(/*withFolder=*/false);
  return run;
}

}  // namespace drevlin
