/*
 * Checks the text of the scan log and the way it is put on disk. Formatting works on a plain
 * snapshot of rows and counts, so encoding and line ends are tested without files. Writing takes a
 * session and a folder prefix, and the tests read the log back as bytes to see what was replaced
 * and what was left alone.
 */
#include "scan/scan_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scan/scan_session.h"
#include "support/findings.h"
#include "support/log_bytes.h"
#include "support/scan_by_path.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::AddFinding;
using testing::LogOf;
using testing::TempFolder;
using testing::Totals;

TEST(ScanLogTest, FormatsRowsAndTotalsAsGbkWithCrLf) {
  ScanLogSnapshot snapshot;
  // The two Chinese characters become two GBK bytes each. The byte 0xFF is not valid UTF-8 and is
  // passed on unchanged, so the name on disk stays recognisable.
  snapshot.rows = {{"/scan/病毒.exe", 92}, {"/scan/raw\xFF.dll", 5}, {"/scan/big.exe", 118}};
  snapshot.scanned = 1234;
  snapshot.suspicious = 3;
  EXPECT_EQ(FormatScanLog(snapshot),
            "/scan/\xB2\xA1\xB6\xBE.exe\t\t92%\r\n/scan/raw\xFF.dll\t\t5%\r\n/scan/big.exe\t\t118%\r\n" +
                Totals("1234", "3"));

  // Without rows the log still has its totals.
  EXPECT_EQ(FormatScanLog({}), Totals("0", "0"));
}

// A name holding TAB, CR or LF must not forge rows or a totals line.
TEST(ScanLogTest, ControlCharactersOfAPathAreWrittenAsQuestionMarks) {
  ScanLogSnapshot snapshot;
  snapshot.rows = {{"/scan/a\t\t99%\r\n\r\nfake\x01\x7F\x1B[2J.exe", 5}};
  snapshot.scanned = 1;
  snapshot.suspicious = 1;
  // Each control character becomes one question mark: two for the TABs, four for the line ends,
  // three for 0x01, 0x7F and ESC. The printable rest of the escape sequence stays.
  EXPECT_EQ(FormatScanLog(snapshot), "/scan/a??99%????fake???[2J.exe\t\t5%\r\n" + Totals("1", "1"));
}

TEST(ScanLogTest, WritesTheFindingsInOrderWithTheCounts) {
  TempFolder tmp;
  ScanSession session;
  AddFinding(session, "/x/low.exe", 7);
  AddFinding(session, "/x/high.exe", 80);
  // The scanned count is kept apart from the findings: 41 files settled, 2 of them listed.
  for (int i = 0; i < 41; ++i) session.FileSettled();

  ASSERT_TRUE(WriteScanLog(tmp.Slash(), session));
  EXPECT_EQ(LogOf(tmp), "/x/high.exe\t\t80%\r\n/x/low.exe\t\t7%\r\n" + Totals("41", "2"));

  // The next scan's log replaces it whole.
  ScanSession next;
  ASSERT_TRUE(WriteScanLog(tmp.Slash(), next));
  EXPECT_EQ(LogOf(tmp), Totals("0", "0"));
}

#ifndef _WIN32  // symbolic links
TEST(ScanLogTest, ReplacesALinkNamedLikeTheLogAndLeavesItsTarget) {
  TempFolder tmp;
  const auto target = tmp.Write("elsewhere/precious", "untouched");
  fs::create_directory(tmp.Path() / "scan");
  fs::create_symlink(target, tmp.Path() / "scan/tolbrin.log");
  ScanSession session;

  ASSERT_TRUE(WriteScanLog(tmp.Slash() + "scan/", session));
  // The link itself gives way to a regular file; writing through it would have overwritten the
  // target.
  EXPECT_FALSE(fs::is_symlink(tmp.Path() / "scan/tolbrin.log"));
  EXPECT_EQ(LogOf(tmp.Path() / "scan"), Totals("0", "0"));
  EXPECT_EQ(testing::ReadBytes(target), testing::Bytes("untouched"));
}
#endif

TEST(ScanLogTest, ALogThatCannotBeWrittenSaysWhy) {
  TempFolder tmp;
  ScanSession session;
  EXPECT_FALSE(WriteScanLog(tmp.Slash("missing/"), session));
  // A folder that has the log's name blocks the write and must survive the attempt.
  fs::create_directory(tmp.Path() / "tolbrin.log");
  EXPECT_FALSE(WriteScanLog(tmp.Slash(), session));
  EXPECT_TRUE(fs::is_directory(tmp.Path() / "tolbrin.log"));
}

}  // namespace
}  // namespace drevlin
