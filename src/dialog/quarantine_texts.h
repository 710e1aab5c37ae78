#pragma once

#include <string>

#include "scan/quarantine.h"

namespace drevlin {

// The status line after Quarantine, from how the run ended: "隔离完成!" and
// how many files were moved and how many stayed (or, when no row was
// ticked, a hint to tick rows first); a run the user stopped says so, with
// how many were moved, failed and not tried; a run that could not begin says
// that nothing moved.
std::string QuarantineStatusText(const QuarantineRun& run);

// The status line while a quarantine runs: how many of the ticked files it
// has done with.
std::string QuarantineProgressText(int tried, int total);

}  // namespace drevlin
