#include "scan/scan_log.h"

#include <span>

#include "platform/gbk_text.h"
#include "platform/write_file.h"
#include "scan/scan_session.h"

namespace drevlin {

ScanLogSnapshot TakeScanLogSnapshot(ScanSession& session) {
  ScanLogSnapshot snapshot;
  session.Exclusive([&] {
    const FindingList& list = session.Findings();
    snapshot.rows.reserve(static_cast<std::size_t>(list.Count()));
    for (int r = 0; r < list.Count(); ++r) snapshot.rows.push_back({list.At(r).path, list.At(r).Percent()});
    const ScanSummary summary = session.Summary();
    snapshot.scanned = summary.scanned;
    snapshot.suspicious = summary.suspicious;
  });
  return snapshot;
}

std::string FormatScanLog(const ScanLogSnapshot& snapshot) {
  std::string text;
  for (const auto& row : snapshot.rows) {
    text += row.path;
    text += "\t\t";
    text += std::to_string(row.percent);
    text += "%\r\n";
  }
  text += "\r\n扫描文件总数：";
  text += std::to_string(snapshot.scanned);
  text += "\t 可疑文件总数：";
  text += std::to_string(snapshot.suspicious);
  text += "\r\n";
  return EncodeGbk(text);
}

std::error_code WriteScanLog(std::string_view folderPath, ScanSession& session) {
  // Only the snapshot holds the session; the file is written outside it.
  const std::string bytes = FormatScanLog(TakeScanLogSnapshot(session));
  const auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return WriteFileReplacing(std::string(folderPath), kScanLogName, data);
}

}  // namespace drevlin
