#include "scan/scan_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog/memory_dialog.h"
#include "results/columns.h"
#include "results/result_list.h"
#include "scan/log_bytes.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;
using testing::Totals;

// The totals line's labels in GBK.
std::string FileText(const fs::path& path) {
  const auto bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

void AddRow(MemoryDialog& dialog, const std::string& path, const std::string& percent) {
  ResultList& list = dialog.List();
  const int row = list.Insert(list.Count(), path);
  list.SetColumnText(row, kColumnPercent, percent);
  list.SetColumnText(row, kColumnLevel, " 高");
  list.SetColumnText(row, kColumnCompany, "Company");
}

TEST(ScanLogTest, FormatsRowsAndTotalsAsGbkWithCrLf) {
  ScanLogSnapshot snapshot;
  snapshot.rows = {{"/scan/病毒.exe", "92%", " 高", ""}, {"/scan/raw\xFF.dll", "5%", " 低", ""}};
  snapshot.scannedCount = "1234";
  snapshot.suspiciousCount = "2";
  EXPECT_EQ(FormatScanLog(snapshot),
            "/scan/\xB2\xA1\xB6\xBE.exe\t\t92%\r\n/scan/raw\xFF.dll\t\t5%\r\n" + Totals("1234", "2"));

  EXPECT_EQ(FormatScanLog({{}, "0", "0"}), Totals("0", "0"));
}

TEST(ScanLogTest, WritesTheListInOrderWithTheCountFields) {
  TempFolder tmp;
  MemoryDialog dialog;
  AddRow(dialog, "/x/high.exe", "80%");
  AddRow(dialog, "/x/low.exe", "7%");
  dialog.SetText(IDC_SCANNED_COUNT, "41");
  dialog.SetText(IDC_SUSPICIOUS_COUNT, "2");

  ASSERT_EQ(WriteScanLog(tmp.Slash(), dialog), 0);
  EXPECT_EQ(FileText(tmp.Path() / "tolbrin.log"), "/x/high.exe\t\t80%\r\n/x/low.exe\t\t7%\r\n" + Totals("41", "2"));

  // The next scan's log replaces it whole.
  dialog.List().Clear();
  dialog.SetText(IDC_SUSPICIOUS_COUNT, "0");
  ASSERT_EQ(WriteScanLog(tmp.Slash(), dialog), 0);
  EXPECT_EQ(FileText(tmp.Path() / "tolbrin.log"), Totals("41", "0"));
}

TEST(ScanLogTest, ReplacesALinkNamedLikeTheLogAndLeavesItsTarget) {
  TempFolder tmp;
  const auto target = tmp.Write("elsewhere/precious", "untouched");
  fs::create_directory(tmp.Path() / "scan");
  fs::create_symlink(target, tmp.Path() / "scan/tolbrin.log");
  MemoryDialog dialog;
  dialog.SetText(IDC_SCANNED_COUNT, "0");
  dialog.SetText(IDC_SUSPICIOUS_COUNT, "0");

  ASSERT_EQ(WriteScanLog(tmp.Slash() + "scan/", dialog), 0);
  EXPECT_FALSE(fs::is_symlink(tmp.Path() / "scan/tolbrin.log"));
  EXPECT_EQ(FileText(tmp.Path() / "scan/tolbrin.log"), Totals("0", "0"));
  EXPECT_EQ(FileText(target), "untouched");
}

TEST(ScanLogTest, ALogThatCannotBeWrittenIsSkipped) {
  TempFolder tmp;
  MemoryDialog dialog;
  EXPECT_EQ(WriteScanLog(tmp.Slash() + "missing/", dialog), 1);
  fs::create_directory(tmp.Path() / "tolbrin.log");
  EXPECT_EQ(WriteScanLog(tmp.Slash(), dialog), 1);
  EXPECT_TRUE(fs::is_directory(tmp.Path() / "tolbrin.log"));
}

}  // namespace
}  // namespace drevlin
