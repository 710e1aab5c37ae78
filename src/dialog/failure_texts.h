#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace drevlin {

// Why an operation failed, in the window's language: a short Chinese reason
// for the failures users meet (no permission, a read-only or full disk, a
// folder in the way, ...) followed by the system's own words in brackets.
std::string ReasonText(const std::error_code& error);

// The message shown when the folder to scan could not be opened at all.
std::string ScanFailedText(std::string_view folder, const std::error_code& error);

// The message shown after a scan whose log could not be written: the log's
// whole path and the reason.
std::string LogFailedText(std::string_view logPath, const std::error_code& error);

}  // namespace drevlin
