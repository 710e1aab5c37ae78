#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "results/finding.h"

namespace drevlin {

class Dialog;

inline constexpr std::string_view kScanLogName = "tolbrin.log";

// What the log is made of, taken from the dialog in one piece.
struct ScanLogSnapshot {
  // Every row, in list order. The log writes the path and the percentage;
  // the terminal scan prints all four columns from the same snapshot.
  std::vector<Finding> rows;
  std::string scannedCount;     // the text of IDC_SCANNED_COUNT
  std::string suspiciousCount;  // the text of IDC_SUSPICIOUS_COUNT
};

// Takes the snapshot; runs as one Exclusive step of the dialog.
ScanLogSnapshot TakeScanLogSnapshot(Dialog& dialog);

// The log's bytes: one line per row (path, two TABs, percentage, CR LF), an
// empty line, then the totals line; GBK, no byte-order mark. Texts are held
// whole, so nothing is cut short.
std::string FormatScanLog(const ScanLogSnapshot& snapshot);

// Writes tolbrin.log into `folderPath` (which ends with the separator) from
// one snapshot of the result list's rows and the two count fields. Returns 1
// when the log cannot be written, 0 otherwise.
int WriteScanLog(std::string_view folderPath, Dialog& dialog);

}  // namespace drevlin
