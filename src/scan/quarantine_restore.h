#pragma once

#include <span>
#include <string>
#include <vector>

#include "scan/quarantine_manifest.h"

namespace drevlin {

// What the quarantine holds, from its manifest.
struct QuarantineListing {
  std::string folder;
  std::string error;  // no folder, or a missing or damaged manifest
  std::vector<QuarantineRecord> held;  // in the order they were taken
};

QuarantineListing ListQuarantined();

// What became of one stored name given to restore.
struct RestoreResult {
  std::string stored;
  std::string destination;  // where it went, or was to go
  bool restored = false;
  std::string error;
};

struct RestoreRun {
  std::string folder;
  std::string error;  // why nothing could be restored at all
  std::vector<RestoreResult> results;  // one per name, in the order given
  int Failed() const;
};

// Gives back the files stored under `storedNames`: each to the path it came
// from, or, when `intoFolder` is not empty, into that folder under its
// original name. The stored file's SHA-256 is checked first; an entry at the
// destination is never replaced, and no folder on the way is reached through
// a symbolic link. The file gets its recorded mode back (and its owner, when
// run by root). Each file given back is recorded in the manifest.
RestoreRun RestoreQuarantined(std::span<const std::string> storedNames, const std::string& intoFolder);

}  // namespace drevlin
