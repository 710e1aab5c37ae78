#include "scan/scan_log.h"

#include <span>

#include "platform/folder.h"
#include "platform/folder_temp_file.h"
#include "platform/gbk_text.h"

namespace drevlin {

namespace {

// A path as the log writes it: each control character becomes '?', so a
// name holding TAB, CR or LF cannot forge rows or a totals line. Control
// bytes never occur inside a multi-byte character, so the rest stays exact.
void AppendLoggedPath(std::string& text, const EntryPath& path) {
  const std::size_t start = text.size();
  path.AppendTo(text);
  for (std::size_t i = start; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) text[i] = '?';
  }
}

void AppendRow(std::string& text, const ScanLogSnapshot::Row& row) {
  AppendLoggedPath(text, row.path);
  text += "\t\t";
  text += std::to_string(row.percent);
  text += "%\r\n";
}

void AppendTotals(std::string& text, const ScanLogSnapshot& snapshot) {
  text += "\r\n扫描文件总数：";
  text += std::to_string(snapshot.scanned);
  text += "\t 可疑文件总数：";
  text += std::to_string(snapshot.suspicious);
  text += "\r\n";
}

// How much text is encoded and written at a time: the log is never held
// whole, however many and however long its paths.
constexpr std::size_t kWriteChunk = 64 * 1024;

Status WriteEncoded(FolderTempFile& file, std::string& text) {
  const std::string bytes = EncodeGbk(text);
  text.clear();
  return file.WriteAll(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

std::string FormatScanLog(const ScanLogSnapshot& snapshot) {
  std::string text;
  for (const auto& row : snapshot.rows) AppendRow(text, row);
  AppendTotals(text, snapshot);
  return EncodeGbk(text);
}

Status WriteScanLog(const Folder& folder, const ScanLogSnapshot& snapshot) {
  // Written beside the log's name, through the folder's handle, then renamed
  // over it: a reader sees the old log or the new one, never a mix.
  auto file = FolderTempFile::Create(folder, kScanLogName);
  if (!file) return std::move(file).error();
  // Rows are whole characters, so each chunk is encoded on its own.
  std::string text;
  for (const auto& row : snapshot.rows) {
    AppendRow(text, row);
    if (text.size() < kWriteChunk) continue;
    if (auto written = WriteEncoded(*file, text); !written) return written;
  }
  AppendTotals(text, snapshot);
  Status done = WriteEncoded(*file, text);
  if (done) done = file->Commit(kScanLogName, /*replace=*/true);
  return done;
}

}  // namespace drevlin
