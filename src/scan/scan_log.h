#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "scan/entry_path.h"

namespace drevlin {

class Folder;

inline constexpr std::string_view kScanLogName = "tolbrin.log";

// What the log is made of, taken from a scan in one piece.
struct ScanLogSnapshot {
  struct Row {
    EntryPath path;
    std::int32_t percent = 0;
  };
  std::vector<Row> rows;  // the findings in list order
  std::int32_t scanned = 0;
  std::int32_t suspicious = 0;
};

// The log's bytes: one line per row (path, two TABs, the percentage as
// "45%", CR LF), an empty line, then the totals line; GBK, no byte-order
// mark. Texts are held whole, so nothing is cut short; control characters
// of a path (0x00-0x1F, 0x7F) are written as '?'.
std::string FormatScanLog(const ScanLogSnapshot& snapshot);

// Writes tolbrin.log into `folder` from one snapshot of a scan's findings
// and counts: a temporary file in that very folder, written row by row and
// renamed over the name there; or why it could not be written.
Status WriteScanLog(const Folder& folder, const ScanLogSnapshot& snapshot);

}  // namespace drevlin
