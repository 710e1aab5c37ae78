#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "scan/quarantine.h"

namespace drevlin {

class Dialog;
class ScanSession;

// The Quarantine button's work, run on the window's worker, off the
// window's thread: moves the file of every ticked row of `session` (null
// before the first scan: nothing to move, but the folder is made all the
// same) into the quarantine folder and removes the rows moved from it.
// While another Drevlin holds the quarantine, `waiting` is called once and
// the run waits, until `stop`; nothing moves then. `moved` receives the
// discovery numbers of the findings moved.
QuarantineRun RunQuarantine(ScanSession* session, const std::atomic<bool>& stop,
                            const std::function<void()>& waiting, std::vector<std::int32_t>& moved);

// Shows what a quarantine did, on the window's thread: "隔离完成!" with how
// many files were moved and how many could not be (or a hint to tick rows
// first), then a message naming each file that stayed and why. When
// nothing could be moved at all (no home folder, a quarantine folder that
// cannot be made, the folder refused) one message says why and the status
// is left as it is; a wait for another Drevlin that was stopped is said in
// the status line.
void ShowQuarantineRun(Dialog& dialog, const QuarantineRun& run);

// The message listing the files that stayed; empty when none did. Long lists
// are cut after `maxListed` files, with the number left out.
std::string FailedMovesMessage(const QuarantineRun& run, std::size_t maxListed = 20);

}  // namespace drevlin
