#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "scan/quarantine.h"
#include "text/language.h"
#include "text/failure_texts.h"

namespace drevlin {

class Dialog;
class ScanSession;

// The Quarantine button's work, run on the window's worker, off the
// window's thread: moves the file of every ticked row of `session` (null
// before the first scan: nothing to move, but the folder is made all the
// same) into the quarantine folder and removes the rows moved from it.
// While another Drevlin holds the quarantine, `waiting` is called once and
// the run waits, until `stop`; nothing moves then. `moved` receives the
// discovery numbers of the findings moved (every row of an archive moved,
// ticked or not), in ascending order; `tried` hears of each row of each
// file as the run is done with the file.
QuarantineRun RunQuarantine(ScanSession* session, const std::atomic<bool>& stop,
                            const std::function<void()>& waiting, std::vector<std::int32_t>& moved,
                            const QuarantineTried& tried = {});

// Shows how a quarantine ended, on the window's thread: the status line
// says it (QuarantineStatusText), then one message names each file that
// failed to move and why (never the files a stop left untried) and what
// opening the quarantine settled or found. When nothing could be moved at
// all (no home folder, a quarantine folder that cannot be made, the folder
// refused) the message says why instead.
void ShowQuarantineRun(Dialog& dialog, const QuarantineRun& run);

// The message listing the files that failed to move; empty when none did.
// Long lists are cut after `maxListed` files, with the number left out.
std::string FailedMovesMessage(const QuarantineRun& run, Language language,
                               std::size_t maxListed = kMaxListedInBox);

}  // namespace drevlin
