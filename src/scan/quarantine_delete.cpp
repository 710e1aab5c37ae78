#include "scan/quarantine_delete.h"

#include "platform/path_separator.h"

namespace drevlin {

namespace {

DeleteResult DeleteOne(QuarantineVault& vault, const std::string& stored, const MoveSteps& reached) {
  DeleteResult result{.stored = stored};
  if (vault.Manifest().FindHeld(stored) == nullptr) {
    result.error = Error::Of(ErrorKind::kNotHeld);
    return result;
  }
  if (auto announced = vault.IntendRelease({.kind = ReleaseIntent::Kind::kDelete, .stored = stored}); !announced) {
    result.error = std::move(announced).error();
    return result;
  }
  if (reached) reached(MoveStep::kAnnounced);
  // Removed by its plain name in the quarantine folder: a link there is
  // removed itself, never what it points to; a folder is not removed.
  const auto look = vault.Folder().Look(stored);
  if (!look) {
    vault.Abandon(stored);
    result.error = look.error().During(Operation::kRemove, vault.Path() + kPathSeparator + stored);
    return result;
  }
  if (look->kind != EntryKind::kMissing) {
    if (const Status removed = vault.Folder().RemoveFile(stored); !removed) {
      vault.Abandon(stored);
      result.error = removed.error().During(Operation::kRemove, vault.Path() + kPathSeparator + stored);
      return result;
    }
  }
  if (reached) reached(MoveStep::kSourceRemoved);
  if (auto recorded = vault.Deleted(stored, UnixTimeNow()); !recorded) {
    // The intent on the disk gets it recorded by the next opening.
    result.error = std::move(recorded).error();
    return result;
  }
  if (reached) reached(MoveStep::kRecorded);
  result.deleted = true;
  return result;
}

}  // namespace

int DeleteRun::Failed() const {
  int failed = 0;
  for (const auto& result : results) failed += result.deleted ? 0 : 1;
  return failed;
}

DeleteRun DeleteQuarantined(std::span<const std::string> storedNames, const VaultWait& wait) {
  DeleteRun run;
  run.folder = QuarantineFolder().value_or(std::string());
  auto vault = QuarantineVault::Open(QuarantineVault::Mode::kExisting, wait, &run.refused);
  if (!vault) {
    run.error = std::move(vault).error();
    run.interrupted = run.error->Is(ErrorKind::kStoppedWhileBusy);
    return run;
  }
  run.notes = vault->Notes();
  for (const std::string& stored : storedNames) {
    if (wait.stop != nullptr && wait.stop->load()) {
      run.interrupted = true;
      run.results.push_back({stored, false, Error::Of(ErrorKind::kStopped)});
      continue;
    }
    run.results.push_back(DeleteOne(*vault, stored, wait.reached));
  }
  // The removals reach the disk with their lines.
  vault->Flush(/*withFolder=*/true);
  return run;
}

}  // namespace drevlin
