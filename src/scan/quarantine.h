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

// What became of one file of ticked rows: a file of its own, or an archive
// with the rows of its members, moved once.
struct QuarantineMove {
  std::string source;  // the file on the disk (an archive's path, never a member's)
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
  // One per file moved or tried, in the order of each file's first row:
  // an archive is one move, whatever the number of its member rows.
  std::vector<QuarantineMove> moves;
  int Failed() const;
  int NotRecorded() const;
};

// Moves the file of every ticked finding of `session` into the quarantine
// folder (made when missing) and removes the findings moved; a file that
// cannot be moved keeps its ticked rows. The rows of one file on the disk
// (an archive's members, known by the archive's path and the identity it
// was rated with) move as one: the archive moves once when any of them is
// ticked, and all of them, ticked or not, leave the list with it. Only the
// file that was rated moves: its folder is reached without following links,
// and the entry must still be the same regular file (device, file number,
// size); an archive changed since is no exception. Each move is announced
// in the manifest (flushed) before it happens and recorded after it with the
// highest percent of its findings and that one's rules, and for an archive
// every member's finding (as many as fit the manifest's line, the rest
// counted); a record that cannot be written is said for its file, and no
// further file moves. A file gone from its place that the quarantine now
// holds from there is said to be moved meanwhile. When `stop` becomes true
// the file in hand is finished and the rest stay, each with that reason.
// While another program uses the quarantine folder, `waiting` is called
// once and the run waits for it, until `stop`; nothing moves then. `tried`
// is told of each row (ticked or not) of each file as the file is done with
// (moved or not), with that file's move, so that a front end can show how
// far the run is and take the rows away. `reached` is told each step of
// each move (for tests that end the process there).
using QuarantineTried = std::function<void(const Finding& finding, const QuarantineMove& move)>;
QuarantineRun QuarantineTicked(ScanSession& session, const std::atomic<bool>* stop = nullptr,
                               const std::function<void()>& waiting = {}, const QuarantineTried& tried = {},
                               const MoveSteps& reached = {});

// The quarantine folder's identity, for ScanOptions::skipFolders; empty when
// it does not exist (yet).
std::vector<FolderId> QuarantineSkipFolders();

}  // namespace drevlin
