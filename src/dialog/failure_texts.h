#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace drevlin {

struct ScanSummary;

// Why an operation failed, in the window's language: a short Chinese reason
// for the failures users meet (no permission, a read-only or full disk, a
// folder in the way, ...) followed by the system's own words in brackets.
std::string ReasonText(const std::error_code& error);

// The message shown when the folder to scan could not be opened at all.
std::string ScanFailedText(std::string_view folder, const std::error_code& error);

// The message shown after a scan whose log could not be written: the log's
// whole path and the reason.
std::string LogFailedText(std::string_view logPath, const std::error_code& error);

// One entry of a list of failures: what failed and why.
struct FailureLine {
  std::string path;
  std::string reason;
};

// The lines of a failure list, each path with its reason indented below it,
// then how many of `total` were left out ("……另有 N 个"): callers list at
// most 20, so a box stays on the screen however much failed.
std::string FailureList(const std::vector<FailureLine>& listed, std::size_t total);

// Shown after "扫描完成!" when the walk could not read some files or folders:
// how many of each (a zero left out), then each path and why.
std::string IncompleteScanText(const ScanSummary& summary, std::size_t maxListed = 20);

// Shown when a file manager could not be started to show `folder`.
std::string OpenFolderFailedText(std::string_view folder, std::string_view reason);

}  // namespace drevlin
