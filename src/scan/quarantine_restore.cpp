#include "scan/quarantine_restore.h"


#include "platform/checked_move.h"
#include "platform/folder_handle.h"
#include "platform/move_error.h"
#include "platform/path_separator.h"
#include "scan/quarantine_vault.h"

namespace drevlin {

namespace {

RestoreResult RestoreOne(QuarantineVault& vault, const std::string& stored, const std::string& intoFolder) {
  RestoreResult result;
  result.stored = stored;
  const QuarantineRecord* record = vault.Manifest().FindHeld(stored);
  if (record == nullptr) {
    result.error = "the quarantine holds no file stored as this name";
    return result;
  }
  const auto [originalFolder, name] = SplitLastName(record->original);
  const std::string folder = intoFolder.empty() ? std::string(originalFolder) : AbsolutePath(intoFolder);
  result.destination = WithTrailingSeparator(folder) + std::string(name);

  std::error_code error;
  auto to = FolderHandle::OpenNoFollow(folder, error);
  if (!to) {
    result.error = "cannot reach the folder " + folder + ": " + error.message();
    return result;
  }
  error = ReturnFile(vault.Folder(), stored, record->kept, *to, name);
  if (error == std::errc::file_exists) {
    result.error = "something is there now and is not overwritten (--restore-to DIR puts the file elsewhere)";
  } else if (error == std::errc::no_such_file_or_directory) {
    result.error = "the stored file is not in the quarantine folder";
  } else if (error) {
    result.error = error.message();
  }
  if (error) return result;
  result.restored = true;
  vault.Manifest().AddRestored(stored, result.destination, UnixTimeNow());
  return result;
}

}  // namespace

int RestoreRun::Failed() const {
  int failed = 0;
  for (const auto& result : results) failed += result.restored ? 0 : 1;
  return failed;
}

QuarantineListing ListQuarantined() {
  QuarantineListing listing;
  listing.folder = QuarantineFolder().value_or(std::string());
  auto vault = QuarantineVault::Open(QuarantineVault::Mode::kExisting, listing.error);
  if (!vault) return listing;
  for (const QuarantineRecord* record : vault->Manifest().Held()) listing.held.push_back(*record);
  return listing;
}

RestoreRun RestoreQuarantined(std::span<const std::string> storedNames, const std::string& intoFolder) {
  RestoreRun run;
  run.folder = QuarantineFolder().value_or(std::string());
  auto vault = QuarantineVault::Open(QuarantineVault::Mode::kExisting, run.error);
  if (!vault) return run;
  for (const std::string& stored : storedNames) {
    run.results.push_back(RestoreOne(*vault, stored, intoFolder));
    // Recorded at once: a file given back must not be listed as held.
    if (run.results.back().restored) {
      if (const auto error = vault->Commit()) {
        run.error = "the quarantine manifest could not be written (" + error.message() + "): " +
                    run.results.back().destination + " is back, but the manifest still lists it";
        break;
      }
    }
  }
  return run;
}

}  // namespace drevlin
