#pragma once

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace drevlin::testing {

// The log's two labels as the GBK bytes the file holds: 扫描文件总数： and 可疑文件总数：
inline const std::string kScannedLabelGbk = "\xC9\xA8\xC3\xE8\xCE\xC4\xBC\xFE\xD7\xDC\xCA\xFD\xA3\xBA";
inline const std::string kSuspiciousLabelGbk = "\xBF\xC9\xD2\xC9\xCE\xC4\xBC\xFE\xD7\xDC\xCA\xFD\xA3\xBA";

// The empty line and the totals line that end every log.
inline std::string Totals(const std::string& scanned, const std::string& suspicious) {
  return "\r\n" + kScannedLabelGbk + scanned + "\t " + kSuspiciousLabelGbk + suspicious + "\r\n";
}
inline std::string Totals(int scanned, int suspicious) {
  return Totals(std::to_string(scanned), std::to_string(suspicious));
}

// The bytes of tolbrin.log in `folder`.
inline std::string LogOf(const std::filesystem::path& folder) {
  const auto bytes = ReadBytes(folder / "tolbrin.log");
  return {bytes.begin(), bytes.end()};
}
inline std::string LogOf(const TempFolder& folder) { return LogOf(folder.Path()); }

}  // namespace drevlin::testing
