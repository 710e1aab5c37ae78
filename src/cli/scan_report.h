#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/finding.h"
#include "results/quarantine.h"

namespace drevlin {
class Dialog;
}

namespace drevlin::cli {

// What one terminal scan found, taken from the dialog at the end of the scan.
struct ScanReport {
  std::string folder;
  std::int64_t scanned = 0;     // the totals the log writes
  std::int64_t suspicious = 0;
  std::vector<Finding> findings;  // in list order
  std::optional<std::vector<QuarantineMove>> quarantine;
};

// One snapshot of the list and the two count fields.
ScanReport TakeReport(Dialog& dialog, std::string folder);

// "low", "medium" or "high" for a level text; the text itself otherwise.
std::string_view LevelWord(std::string_view levelText);

std::string FormatJson(const ScanReport& report);
std::string FormatTable(const ScanReport& report);

}  // namespace drevlin::cli
