#pragma once

#include <string>
#include <string_view>

#include "scan/quarantine_restore.h"

namespace drevlin::cli {

// --quarantined: a table (stored name, when, percent, original path) or,
// with `json`, {"folder", "held": [{"stored", "path", "time", "percent",
// "level", "rules", "mode", "owner", "group", "size", "sha256"}]}; texts that
// are not UTF-8 also carry "<key>_bytes".
std::string FormatQuarantineList(const QuarantineListing& listing, bool json);

// --restore: one line per name, saying where it went or why it stayed.
std::string FormatRestore(const RestoreRun& run);

}  // namespace drevlin::cli
