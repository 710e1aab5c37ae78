#pragma once

#include "scan/quarantine.h"

namespace drevlin {

class Dialog;
class ScanSession;

// The Quarantine button's handler: moves the file of every ticked row of the
// shown scan (`session`, null before the first scan) into the quarantine
// folder, removes the rows of the files moved, and shows the status:
// "隔离完成!" with how many files were moved and how many could not be (or a
// hint to tick rows first), and then a message naming each file that stayed
// and why. When nothing can
// be moved at all (no home folder, a quarantine folder that cannot be made,
// the folder refused) one message says why and the status is left as it is.
// While another Drevlin uses the quarantine folder nothing waits: the
// status and a message say so at once and nothing moves.
// Returns what happened.
QuarantineRun OnQuarantine(Dialog& dialog, ScanSession* session);

// The message listing the files that stayed; empty when none did. Long lists
// are cut after `maxListed` files, with the number left out.
std::string FailedMovesMessage(const QuarantineRun& run, std::size_t maxListed = 20);

}  // namespace drevlin
