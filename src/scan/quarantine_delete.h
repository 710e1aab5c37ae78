#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/error.h"
#include "scan/quarantine_note.h"
#include "scan/quarantine_vault.h"

namespace drevlin {

// What became of one stored name given to delete.
struct DeleteResult {
  std::string stored;
  bool deleted = false;
  Error error;  // why not (when not deleted)
};

struct DeleteRun {
  std::string folder;
  // Why nothing (or nothing more) could be deleted.
  std::optional<Error> error;
  RefusedOwner refused;               // for a folder refused for its owner or mode
  std::vector<DeleteResult> results;  // one per name, in the order given
  std::vector<QuarantineNote> notes;  // what opening the quarantine found
  bool interrupted = false;
  int Failed() const;
};

// Deletes for good the files held under `storedNames`, each announced in the
// manifest before its stored file is removed and recorded deleted after, so
// the next opening finishes one a crash cut short. A held record whose
// stored file is already gone is simply recorded deleted: that is how such
// a record is dropped. `wait.stop` also ends the run between files.
DeleteRun DeleteQuarantined(std::span<const std::string> storedNames, const VaultWait& wait = {});

}  // namespace drevlin
