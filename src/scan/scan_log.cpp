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

namespace {

// A path as the log writes it: each control character becomes '?', so a
// name holding TAB, CR or LF cannot forge rows or a totals line. Control
// bytes never occur inside a multi-byte character, so the rest stays exact.
void AppendLoggedPath(std::string& text, std::string_view path) {
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
}

}  // namespace

std::string FormatScanLog(const ScanLogSnapshot& snapshot) {
  std::string text;
  for (const auto& row : snapshot.rows) {
    AppendLoggedPath(text, row.path);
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
