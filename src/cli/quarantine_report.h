#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scan/quarantine.h"
#include "scan/quarantine_delete.h"
#include "scan/quarantine_restore.h"
#include "text/language.h"

namespace drevlin::cli {

// --quarantined: a table (stored name, when, percent, original path) or,
// with `json`, {"folder", "held": [{"stored", "path", "time", "percent",
// "level", "rules", "mode", "owner", "group", "size", "sha256"}]}, an
// archive's with its "members" ([{"member", "percent", "rules"}]) and
// "members_left_out" when the record could not hold them all; texts that
// are not UTF-8 also carry "<key>_bytes". The table follows an archive's
// path with the number of its members listed.
std::string FormatQuarantineList(const QuarantineListing& listing, bool json, Language language);

// --restore: one line per name, saying where it went or why it stayed
// (`intoChosen`: into the folder --restore-to named); after a stop, the
// names it left untried are counted in one line instead.
std::string FormatRestore(const RestoreRun& run, Language language, bool intoChosen = false);
// "deleted: NAME" or "NOT deleted: NAME (why)", a line per name.
std::string FormatDelete(const DeleteRun& run, Language language);

// The line that ends --quarantine's report: how many files moved and how
// many could not be; after Ctrl-C, how many were moved, failed and were not
// tried. The files not tried are not listed one by one: they failed nothing.
std::string QuarantineTotalLine(const std::vector<QuarantineMove>& moves, Language language);

}  // namespace drevlin::cli
