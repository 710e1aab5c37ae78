#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "scan/entry_path.h"

namespace drevlin {

class Folder;
class ScanSession;

inline constexpr std::string_view kScanLogName = "tolbrin.log";

// What the log is made of, taken from a session in one piece.
struct ScanLogSnapshot {
  struct Row {
    EntryPath path;
    std::int32_t percent = 0;
  };
  std::vector<Row> rows;  // the findings in list order
  std::int32_t scanned = 0;
  std::int32_t suspicious = 0;
};

// Takes the snapshot as one step of the session.
ScanLogSnapshot TakeScanLogSnapshot(ScanSession& session);

// The log's bytes: one line per row (path, two TABs, the percentage as
// "45%", CR LF), an empty line, then the totals line; GBK, no byte-order
// mark. Texts are held whole, so nothing is cut short; control characters
// of a path (0x00-0x1F, 0x7F) are written as '?'.
std::string FormatScanLog(const ScanLogSnapshot& snapshot);

// Writes tolbrin.log into `folder` from one snapshot of the session's
// findings and counts: a temporary file in that very folder, written row by
// row and renamed over the name there. Returns why it could not be
// written, or no error.
std::error_code WriteScanLog(const Folder& folder, ScanSession& session);
// The same into the folder at `folderPath` (which ends with the separator).
std::error_code WriteScanLog(std::string_view folderPath, ScanSession& session);

}  // namespace drevlin
