#pragma once

#include <string>
#include <string_view>

#include "scan/quarantine_delete.h"
#include "scan/quarantine_restore.h"

namespace drevlin::cli {

// `text` fit for one line of a terminal and exact: control characters,
// backslashes and bytes that are not UTF-8 are written as bash's $'...'
// reads them back (\n, \t, \\, \xNN); where '\' separates folders, in the
// bracketed form of EscapeForTerminal, so paths show their '\' as it is.
std::string EscapedText(std::string_view text);

// --quarantined: a table (stored name, when, percent, original path) or,
// with `json`, {"folder", "held": [{"stored", "path", "time", "percent",
// "level", "rules", "mode", "owner", "group", "size", "sha256"}]}; texts that
// are not UTF-8 also carry "<key>_bytes".
std::string FormatQuarantineList(const QuarantineListing& listing, bool json);

// --restore: one line per name, saying where it went or why it stayed
// (`intoChosen`: into the folder --restore-to named).
std::string FormatRestore(const RestoreRun& run, bool intoChosen = false);
// "deleted: NAME" or "NOT deleted: NAME (why)", a line per name.
std::string FormatDelete(const DeleteRun& run);

}  // namespace drevlin::cli
