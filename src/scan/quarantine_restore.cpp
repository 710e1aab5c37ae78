#include "scan/quarantine_restore.h"

#include <unordered_map>

#include "platform/checked_move.h"
#include "platform/error_code.h"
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
      std::error_code ignored;
      found = resolved_.emplace(folder, ResolvedPath(folder, ignored)).first;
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

RestoreResult RestoreOne(QuarantineVault& vault, const std::string& stored, const std::string& intoFolder,
                         TrustedFolders& trusted, TempNames& temporaries, const MoveSteps& reached) {
  RestoreResult result;
  result.stored = stored;
  const QuarantineRecord* record = vault.Manifest().FindHeld(stored);
  if (record == nullptr) {
    result.error = Error::Of(ErrorKind::kNotHeld);
    return result;
  }
  const auto [originalFolder, name] = SplitLastName(record->original);
  const std::string folder = intoFolder.empty() ? std::string(originalFolder) : AbsolutePath(intoFolder);
  result.destination = WithTrailingSeparator(folder) + std::string(name);

  auto to = OpenDestination(*record, folder, intoFolder, trusted);
  if (!to) {
    result.error = to.error();
    if (!result.error.Is(ErrorKind::kOriginalFolderChanged)) {
      result.error.operation = Operation::kOpen;
      result.error.path = folder;
    }
    return result;
  }
  // Announced first, with the name a copy across file systems takes on its
  // way in: a crash at any step is settled by the next opening.
  const ReleaseIntent intent{.stored = stored,
                             .to = result.destination,
                             .folder = to->Id(),
                             .temporary = temporaries.Next(kRestoreTempStem)};
  if (auto announced = vault.IntendRelease(intent); !announced) {
    result.error = std::move(announced).error();
    return result;
  }
  if (reached) reached(MoveStep::kAnnounced);
  // The stored file is reached through the quarantine folder's handle, by
  // its plain name alone.
  const Status returned = ReturnFile(vault.Folder(), stored, record->kept, *to, name, intent.temporary, reached);
  if (!returned) {
    // Nothing moved: said so (a crash before this is settled as the same).
    vault.Abandon(stored);
  }
  if (!returned && returned.error().Is(std::errc::no_such_file_or_directory)) {
    result.error = Error::Of(ErrorKind::kStoredFileMissing, Operation::kRestore, {}, returned.error().system);
    return result;
  }
  // An entry at the destination (EEXIST) is the system's to say; each front
  // end adds how to put the file elsewhere.
  if (!returned) {
    result.error = Error{returned.error().kind, returned.error().system, Operation::kRestore, {}};
    return result;
  }
  result.restored = true;
  return result;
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

bool IsQuarantineFolder(const std::string& folder) {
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
  for (const std::string& stored : storedNames) {
    if (wait.stop != nullptr && wait.stop->load()) {
      run.interrupted = true;
      run.results.push_back({stored, {}, false, Error::Of(ErrorKind::kStopped)});
      continue;
    }
    run.results.push_back(RestoreOne(*vault, stored, intoFolder, trusted, temporaries, wait.reached));
    // Recorded at once, a line each: a file given back must not be listed
    // as held.
    if (!run.results.back().restored) continue;
    if (auto recorded = vault->Restored(stored, run.results.back().destination, UnixTimeNow()); !recorded) {
      run.error = Error::Of(ErrorKind::kRestoredNotRecorded, Operation::kNone, run.results.back().destination,
                            recorded.error().system);
      break;
    }
    if (wait.reached) wait.reached(MoveStep::kRecorded);
  }
  vault->Flush(/*withFolder=*/false);
  return run;
}

}  // namespace drevlin
