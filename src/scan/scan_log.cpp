#include "scan/scan_log.h"

#include <span>

#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/folder_temp_file.h"
#include "platform/gbk_text.h"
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

std::error_code WriteScanLog(const Folder& folder, ScanSession& session) {
  // Only the snapshot holds the session; the file is written outside it.
  const ScanLogSnapshot snapshot = TakeScanLogSnapshot(session);
  // Written beside the log's name, through the folder's handle, then renamed
  // over it: a reader sees the old log or the new one, never a mix.
  auto file = FolderTempFile::Create(folder, kScanLogName);
  if (!file) return CodeOf(file.error());
  // Rows are whole characters, so each chunk is encoded on its own.
  std::string text;
  for (const auto& row : snapshot.rows) {
    AppendRow(text, row);
    if (text.size() < kWriteChunk) continue;
    if (auto written = WriteEncoded(*file, text); !written) return CodeOf(written.error());
  }
  AppendTotals(text, snapshot);
  Status done = WriteEncoded(*file, text);
  if (done) done = file->Commit(kScanLogName, /*replace=*/true);
  return done ? std::error_code() : CodeOf(done.error());
}

std::error_code WriteScanLog(std::string_view folderPath, ScanSession& session) {
  const auto folder = Folder::Open(std::string(folderPath));
  if (!folder) return CodeOf(folder.error());
  return WriteScanLog(*folder, session);
}

}  // namespace drevlin
