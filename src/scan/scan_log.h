#pragma once

#include <string_view>

namespace drevlin {

class Dialog;

inline constexpr std::string_view kScanLogName = "tolbrin.log";

// Writes tolbrin.log into `folderPath` (which ends with the separator) from
// one snapshot of the result list's rows and the two count fields. Returns 1
// when the log cannot be written, 0 otherwise.
int WriteScanLog(std::string_view folderPath, Dialog& dialog);

}  // namespace drevlin
