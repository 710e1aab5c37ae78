#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "scan/quarantine_vault.h"
#include "text/language.h"

// The boxes and status lines that say what failed, in either language.
namespace drevlin {

struct ScanSummary;

// The message shown when the folder to scan could not be opened at all,
// and the status line then (no "扫描完成!": nothing was scanned).
std::string ScanFailedText(std::string_view folder, const Error& error, Language language);
std::string ScanFailedStatus(const Error& error, Language language);

// The message shown after a scan whose log could not be written: the log's
// whole path and the reason.
std::string LogFailedText(std::string_view logPath, const Error& error, Language language);

// One entry of a list of failures: what failed and why.
struct FailureLine {
  std::string path;
  std::string reason;
};

// How many entries a box lists (a failure takes two lines, a note about as
// many): with its other lines the box stays within a 900-pixel screen at
// 150 % scaling however much failed; how many more there were is said after
// them.
inline constexpr std::size_t kMaxListedInBox = 8;

// The lines of a failure list, each path with its reason indented below it,
// then how many of `total` were left out ("……另有 N 个"): callers list at
// most kMaxListedInBox, so a box stays on the screen however much failed.
std::string FailureList(const std::vector<FailureLine>& listed, std::size_t total, Language language);

// After a list of notes cut short: how many more there were ("……另有 N 条").
std::string MoreNotesText(std::size_t more, Language language);

// Shown after "扫描完成!" when the walk could not read some files or folders:
// how many of each (a zero left out), then each path and why.
std::string IncompleteScanText(const ScanSummary& summary, Language language,
                               std::size_t maxListed = kMaxListedInBox);

// Shown when a file manager could not be started to show `folder`.
std::string OpenFolderFailedText(std::string_view folder, std::string_view reason, Language language);

// A quarantine that could not begin (its folder refused or not opened).
std::string QuarantineFailedText(const Error& error, const RefusedOwner& refused, Language language);
// The heading of the list of files a quarantine could not move.
std::string FailedMovesHeading(int failed, Language language);

}  // namespace drevlin
