#include "scan/scan_log.h"

#include <cstdint>
#include <span>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "platform/gbk_text.h"
#include "platform/write_file.h"
#include "results/columns.h"
#include "results/result_list.h"

namespace drevlin {

ScanLogSnapshot TakeScanLogSnapshot(Dialog& dialog) {
  ScanLogSnapshot snapshot;
  dialog.Exclusive([&] {
    const ResultList& list = dialog.List();
    snapshot.rows.reserve(static_cast<std::size_t>(list.Count()));
    for (int r = 0; r < list.Count(); ++r) {
      snapshot.rows.push_back({list.RowText(r, kColumnPath), list.RowText(r, kColumnPercent),
                               list.RowText(r, kColumnLevel), list.RowText(r, kColumnCompany)});
    }
    snapshot.scannedCount = dialog.GetText(IDC_SCANNED_COUNT);
    snapshot.suspiciousCount = dialog.GetText(IDC_SUSPICIOUS_COUNT);
  });
  return snapshot;
}

std::string FormatScanLog(const ScanLogSnapshot& snapshot) {
  std::string text;
  for (const Finding& row : snapshot.rows) {
    text += row.path;
    text += "\t\t";
    text += row.percentText;
    text += "\r\n";
  }
  text += "\r\n扫描文件总数：";
  text += snapshot.scannedCount;
  text += "\t 可疑文件总数：";
  text += snapshot.suspiciousCount;
  text += "\r\n";
  return EncodeGbk(text);
}

int WriteScanLog(std::string_view folderPath, Dialog& dialog) {
  // The file is written off the dialog's thread; only the snapshot needs it.
  const std::string bytes = FormatScanLog(TakeScanLogSnapshot(dialog));
  const auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return WriteFileReplacing(std::string(folderPath), kScanLogName, data) ? 1 : 0;
}

}  // namespace drevlin
