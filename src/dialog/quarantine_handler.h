#pragma once

#include <vector>

#include "scan/quarantine.h"

namespace drevlin {

class Dialog;
class ScanSession;

// The Quarantine button's handler: moves the file of every ticked row of the
// shown scan (`session`, null before the first scan) into the quarantine
// folder, removes the rows of the files moved, and shows the status: "隔离完成!",
// with the number of files that could not be moved when there are any.
// Returns what happened to each ticked row.
std::vector<QuarantineMove> OnQuarantine(Dialog& dialog, ScanSession* session);

}  // namespace drevlin
