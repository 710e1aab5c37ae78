#pragma once

#include <string>

#include "scan/quarantine.h"

namespace drevlin {

// The status line after Quarantine: "隔离完成!" and what happened, how many
// files were moved and how many stayed, or, when no row was ticked, a hint
// to tick rows first.
std::string QuarantineStatusText(const QuarantineRun& run);

}  // namespace drevlin
