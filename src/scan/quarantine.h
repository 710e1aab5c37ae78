#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/folder.h"
#include "scan/finding.h"
#include "scan/quarantine_note.h"
#include "scan/quarantine_vault.h"

namespace drevlin {

class ScanSession;

// What became of one ticked row's file.
struct QuarantineMove {
  std::string source;
  std::string destination;  // empty when the move failed
  bool moved = false;
  Error error;  // why the move failed (when not moved)
  // Moved, but its record could not be written (kQuarantinedNotRecorded,
  // the stored file's path and the reason): the next run records it.
  std::optional<Error> notRecorded;
  // The file's other hard links, which still reach it where they are.
  std::uint64_t otherLinks = 0;
};

// One press of Quarantine (or drevlin-scan --quarantine).
struct QuarantineRun {
  std::string folder;  // the quarantine folder
  // Why nothing could be moved at all (no home folder, a folder that cannot
  // be made or is refused, a wait for another holder that was stopped):
  // said once, instead of once per file.
  std::optional<Error> error;
  RefusedOwner refused;               // for a folder refused for its owner or mode
  bool interrupted = false;           // a stop came before every file was tried
  // What opening the quarantine found and settled (damaged manifest lines,
  // moves a crash cut short).
  std::vector<QuarantineNote> notes;
  std::vector<QuarantineMove> moves;  // one per ticked row, in row order
  int Failed() const;
  int NotRecorded() const;
};

// Moves the file of every ticked finding of `session` into the quarantine
// folder (made when missing) and removes the findings moved; a file that
// cannot be moved keeps its ticked row. Only the file that was rated moves:
// its folder is reached without following links, and the entry must still be
// the same regular file (device, file number, size). Each move is announced
// in the manifest (flushed) before it happens and recorded after it with the
// finding's percent and rules; a record that cannot be written is said for
// its file, and no further file moves. A file gone from its place that the
// quarantine now holds from there is said to be moved meanwhile. When `stop` becomes true
// the file in hand is finished and the rest stay, each with that reason.
// While another program uses the quarantine folder, `waiting` is called
// once and the run waits for it, until `stop`; nothing moves then. `tried`
// is told of each file as it is done with (moved or not), so that a front
// end can show how far the run is. `reached` is told each step of each move
// (for tests that end the process there).
using QuarantineTried = std::function<void(const Finding& finding, const QuarantineMove& move)>;
QuarantineRun QuarantineTicked(ScanSession& session, const std::atomic<bool>* stop = nullptr,
                               const std::function<void()>& waiting = {}, const QuarantineTried& tried = {},
                               const MoveSteps& reached = {});

// The quarantine folder's identity, for ScanOptions::skipFolders; empty when
// it does not exist (yet).
std::vector<FolderId> QuarantineSkipFolders();

}  // namespace drevlin
