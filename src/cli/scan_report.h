#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rating/verdict.h"
#include "scan/finding.h"
#include "scan/quarantine.h"
#include "scan/scan_session.h"
#include "text/language.h"

namespace drevlin {
class ScanSession;
}

namespace drevlin::cli {

// What one terminal scan found, taken from its session at the end.
struct ScanReport {
  std::string folder;
  std::int64_t scanned = 0;     // the totals the log writes
  std::int64_t suspicious = 0;
  std::int64_t archives = 0;      // archives opened, nested ones included
  std::int64_t membersRated = 0;  // members of archives rated
  bool interrupted = false;       // stopped by Ctrl-C before the walk was done
  // How long the scan took (its log included), for the table's last line; the
  // JSON leaves it out, so that two runs over one tree print the same document.
  std::optional<double> seconds;
  std::vector<Finding> findings;  // in list order
  std::vector<UnreadableEntry> unreadable;  // what the walk could not read
  std::optional<std::vector<QuarantineMove>> quarantine;
  // Findings kept from the list as marked safe, and what the exclusions
  // left alone.
  std::int64_t allowed = 0;
  std::int64_t excludedFiles = 0;
  std::int64_t excludedFolders = 0;
  // With --show-allowed: the findings marked safe, highest first.
  std::optional<std::vector<AllowedFinding>> allowedFindings;
};

// One snapshot of the session's findings and counts.
ScanReport TakeReport(ScanSession& session, std::string folder);
// The same, the findings leaving the session as they are taken (it keeps
// none), so that they are never held twice.
ScanReport HandOverReport(ScanSession& session, std::string folder);

// "low", "medium" or "high", as the JSON says it; empty for kNone.
std::string_view LevelWord(Level level);

// The report as one JSON document, handed to `write` in pieces as it is
// made, so the text of a long report is never held whole. False when a
// `write` failed (the rest is not written).
bool WriteJson(const ScanReport& report, const std::function<bool(std::string_view)>& write);
// --jsonl: one finding as one line, as it appears in WriteJson's "findings"
// (or, marked safe as `allowed` says, in its "allowed_findings").
std::string FormatJsonLine(const Finding& finding, const AllowEntry* allowed = nullptr);
// One move as one line, as it appears in WriteJson's "quarantine".
std::string FormatMoveJsonLine(const QuarantineMove& move);
// One finding as the table's row (its company cut to `companyWidth`), without a line end.
std::string FormatTableRow(const Finding& finding, std::size_t companyWidth, Language language);
// --jsonl's last line: WriteJson's document without "findings" (nor "quarantine").
std::string FormatJsonSummary(const ScanReport& report);
// The table a person reads, in `language`.
std::string FormatTable(const ScanReport& report, Language language);
// " in 1.2 s", " in 2 min 5 s": how long `seconds` is, for a person.
std::string ElapsedText(double seconds, Language language);
// The same table handed to `write` in pieces as it is made; false when a
// piece was not taken.
bool WriteTable(const ScanReport& report, const std::function<bool(std::string_view)>& write, Language language);

}  // namespace drevlin::cli
