#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/error.h"

namespace drevlin {

struct QuarantineMove;
struct QuarantineRun;
struct RestoreRun;
struct ScanSummary;

// How a scan, a quarantine or a restore ended, as the front ends word it:
// each says a stop as a stop and a failure as a failure, never as done.
enum class RunEnd : std::uint8_t {
  kCompleted,  // ran to its end (some files may have failed on the way)
  kStopped,    // the user stopped it before every file was tried
  kFailed,     // it could not begin: `error` says why
};

struct RunOutcome {
  RunEnd end = RunEnd::kCompleted;
  int done = 0;      // files moved (or given back)
  int failed = 0;    // files tried, or refused for an earlier failure, that stayed
  int notTried = 0;  // files the stop left alone
  std::optional<Error> error;  // why nothing could be done (kFailed)
};

// Whether a file stayed only because the run was stopped before it.
inline bool NotTried(const Error& error) { return error.Is(ErrorKind::kStopped); }

RunOutcome OutcomeOf(const QuarantineRun& run);
// The counts of a quarantine's moves alone (stopped when any was not tried).
RunOutcome OutcomeOfMoves(const std::vector<QuarantineMove>& moves);
RunOutcome OutcomeOf(const RestoreRun& run);
// A scan fails when the folder itself could not be opened or listed (gone,
// a file, no rights): then nothing of it was scanned. A scan stopped by the
// user still walked part of the tree and wrote its log.
RunOutcome OutcomeOf(const ScanSummary& summary);

}  // namespace drevlin
