// Whole scans with the real rating over generated PE images.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "results/columns.h"
#include "scan/log_bytes.h"
#include "scan/recording_dialog.h"
#include "scan/scan_control.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

using testing::LogOf;
using testing::PeImageBuilder;
using testing::ReadBytes;
using testing::RecordingDialog;
using testing::TempFolder;
using testing::Totals;

// The dialog's own listing stays switched off here, so the two findings come from the real rating,
// and the columns and the log are checked against its percents.
TEST(ScanEndToEndTest, ListsTheImagesInOrderAndLogsThem) {
  TempFolder tmp;
  tmp.Write("low.exe", PeImageBuilder::Typical().Build());
  tmp.Write("nested/.hidden/drop.exe", PeImageBuilder::Dropper().Build());
  // The plain image is listed at 5 %, but with version information naming a company it is not
  // listed at all.
  tmp.Write("nested/clean.exe", PeImageBuilder::Typical().VersionInfo(0x0804, 936, u"Maker").Build());
  tmp.Write("readme.txt", "not an image");
  // The FIFO counts as a scanned file but yields no finding.
  ASSERT_EQ(::mkfifo((tmp.Path() / "nested/pipe.exe").c_str(), 0644), 0);

  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Path().string());
  ScanControl control(dialog);
  control.OnStartScan();
  control.WaitForWorker();

  ASSERT_EQ(dialog.List().Count(), 2);
  // Only a file's own name makes it hidden: the folder's dot adds nothing.
  EXPECT_EQ(dialog.List().RowText(0, kColumnPath), tmp.Slash() + "nested/.hidden/drop.exe");
  // Rows run from the highest percent down, so 28 % comes before 5 % whichever file the walk met
  // first.
  EXPECT_EQ(dialog.List().RowText(1, kColumnPath), tmp.Slash() + "low.exe");
  EXPECT_EQ(dialog.GetText(IDC_SUSPICIOUS_COUNT), "2");
  // Five files: three images, the text file and the FIFO.
  EXPECT_EQ(dialog.GetText(IDC_SCANNED_COUNT), "5");
  EXPECT_EQ(LogOf(tmp), tmp.Slash() + "nested/.hidden/drop.exe\t\t28%\r\n" + tmp.Slash() + "low.exe\t\t5%\r\n" + Totals(5, 2));
}

TEST(ScanEndToEndTest, AStoppedScanLogsTheFindingsMadeSoFar) {
  TempFolder tmp;
  const auto image = PeImageBuilder::Dropper().Build();
  // All six files hold the same image, so it does not matter which one the walk meets first.
  for (int i = 0; i < 6; ++i) tmp.Write("d" + std::to_string(i) + ".exe", image);

  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Slash());
  ScanControl control(dialog);
  dialog.Hold();
  control.OnStartScan();
  dialog.WaitUntilHeld();  // at the first finding's pause
  control.OnStopScan();
  dialog.Release();
  control.WaitForWorker();

  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), kTextScanDone);
  ASSERT_EQ(dialog.List().Count(), 1);
  // The expected log row is built from the list, since the test cannot know which file was rated
  // before the stop.
  const std::string row = dialog.List().RowText(0, kColumnPath) + "\t\t" + dialog.List().RowText(0, kColumnPercent);
  EXPECT_EQ(LogOf(tmp), row + "\r\n" + Totals(1, 1));
}

}  // namespace
}  // namespace drevlin
