#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/error.h"
#include "scan/quarantine_manifest.h"
#include "scan/quarantine_note.h"
#include "scan/quarantine_vault.h"

namespace drevlin {

// What the quarantine holds, from its manifest.
struct QuarantineListing {
  std::string folder;
  std::optional<Error> error;  // no folder, or a missing manifest
  RefusedOwner refused;        // for a folder refused for its owner or mode
  std::vector<QuarantineRecord> held;  // in the order they were taken
  // Damaged manifest lines, moves a crash cut short, and held records whose
  // stored file is gone, each with the manifest's line.
  std::vector<QuarantineNote> notes;
  bool interrupted = false;  // stopped while another program held the folder
};

QuarantineListing ListQuarantined(const VaultWait& wait = {});

// What became of one stored name given to restore.
struct RestoreResult {
  std::string stored;
  std::string destination;  // where it went, or was to go
  bool restored = false;
  Error error;  // why not (when not restored)
};

struct RestoreRun {
  std::string folder;
  // Why nothing (or, kRestoredNotRecorded, nothing more) could be restored.
  std::optional<Error> error;
  RefusedOwner refused;                // for a folder refused for its owner or mode
  std::vector<RestoreResult> results;  // one per name, in the order given
  std::vector<QuarantineNote> notes;   // as for the listing
  bool interrupted = false;
  int Failed() const;
};

// Gives back the files stored under `storedNames`: each to the path it came
// from, or, when `intoFolder` is not empty, into that folder under its
// original name. The stored file's SHA-256 is checked first; an entry at the
// destination is never replaced. `intoFolder` is trusted as named (links in
// it followed, none below it). The path it came from is reached only through
// the folder its scan started from as that was when the file was taken: its
// real path, opened with no link followed, must still be the same folder
// (ErrorKind::kOriginalFolderChanged), and no link below it is followed.
// The file gets its recorded mode back (and its owner, when run by root).
// Each restore is announced in the manifest before it starts and recorded
// after, a line each, so the next opening settles one a crash cut short.
// `wait.stop` also ends the run between files.
RestoreRun RestoreQuarantined(std::span<const std::string> storedNames, const std::string& intoFolder,
                              const VaultWait& wait = {});

// True when `folder` is the quarantine folder itself (by identity, links
// followed): restoring into it would only hide the file under another name.
bool IsOwnQuarantineFolder(const std::string& folder);

}  // namespace drevlin
