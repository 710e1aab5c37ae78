#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/owner_check.h"
#include "scan/finding.h"
#include "text/failure_texts.h"
#include "text/language.h"

namespace drevlin {

class Dialog;

// One finding of a 标记为安全, and how it went.
struct MarkSafeResult {
  Finding finding;
  bool marked = false;  // its content is on the list now (perhaps already was)
  Error error;          // why not (ErrorKind::kStopped: not tried)
};

// What one 标记为安全 did.
struct MarkSafeRun {
  std::vector<MarkSafeResult> results;  // one per finding, in the order given
  // The list could not be changed (refused, unreadable, not written):
  // nothing was marked. `refused` names who owns what was refused.
  std::optional<Error> error;
  RefusedOwner refused;

  int Marked() const;
  int NotTried() const;
  int Failed() const;  // tried, or hashed, and not marked
};

// Marks the content of each of `findings` safe, on a window's worker:
// each is hashed as it was rated (AllowEntryForFinding: the rated file, a
// member by its own bytes), with the day of `now` and an empty note, then
// every entry goes into the user's allowed.txt in one change of it. A stop
// between files leaves the rest untried; those hashed are still written.
MarkSafeRun MarkFindingsSafe(std::vector<Finding> findings, std::int64_t now, const std::atomic<bool>& stop);

// Whether `row`'s file is one `run` marked: a marked finding's own row, and
// any other row of the same file and member (another hard link to it):
// those rows leave the list together.
bool MarkedByRun(const Finding& row, const MarkSafeRun& run);

// The status line after a 标记为安全 ("已标记为安全：N 个文件", how many were
// not, or not tried), and the box naming each file not marked and why (at
// most `maxListed`); the box is empty when every file was marked.
std::string MarkSafeStatusText(const MarkSafeRun& run, Language language);
std::string MarkSafeFailuresMessage(const MarkSafeRun& run, Language language,
                                    std::size_t maxListed = kMaxListedInBox);

// Says how a 标记为安全 ended, on the window's thread: the status line,
// then a box when anything failed.
void ShowMarkSafeRun(Dialog& dialog, const MarkSafeRun& run);

}  // namespace drevlin
