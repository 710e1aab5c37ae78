#include "scan/run_outcome.h"

#include "scan/quarantine.h"
#include "scan/quarantine_restore.h"
#include "scan/scan_summary.h"

namespace drevlin {

namespace {

// The counts of one run's files, and whether the stop left any untried.
template <typename Item, typename Moved>
RunOutcome Counted(const std::vector<Item>& items, Moved moved) {
  RunOutcome outcome;
  for (const Item& item : items) {
    if (moved(item)) {
      ++outcome.done;
    } else if (NotTried(item.error)) {
      ++outcome.notTried;
    } else {
      ++outcome.failed;
    }
  }
  if (outcome.notTried > 0) outcome.end = RunEnd::kStopped;
  return outcome;
}

}  // namespace

RunOutcome OutcomeOfMoves(const std::vector<QuarantineMove>& moves) {
  return Counted(moves, [](const QuarantineMove& m) { return m.moved; });
}

RunOutcome OutcomeOf(const QuarantineRun& run) {
  RunOutcome outcome = OutcomeOfMoves(run.moves);
  if (run.moves.empty() && (run.error || run.interrupted)) {
    // A wait for another holder that was stopped (or a stop before the run
    // began) is a stop, with nothing done.
    outcome.end = run.interrupted ? RunEnd::kStopped : RunEnd::kFailed;
    outcome.error = run.error;
  }
  return outcome;
}

RunOutcome OutcomeOf(const RestoreRun& run) {
  RunOutcome outcome = Counted(run.results, [](const RestoreResult& r) { return r.restored; });
  if (run.results.empty() && (run.error || run.interrupted)) {
    outcome.end = run.interrupted ? RunEnd::kStopped : RunEnd::kFailed;
    outcome.error = run.error;
  }
  return outcome;
}

RunOutcome OutcomeOf(const ScanSummary& summary) {
  RunOutcome outcome;
  outcome.done = summary.scanned;
  const auto& unreadable = summary.unreadable;
  if (!unreadable.empty() && unreadable.front().folder && unreadable.front().path == summary.folder) {
    outcome.end = RunEnd::kFailed;
    outcome.error = unreadable.front().error.During(Operation::kOpen, summary.folder);
  } else if (summary.end == ScanEnd::kStopped) {
    outcome.end = RunEnd::kStopped;
  }
  return outcome;
}

}  // namespace drevlin
