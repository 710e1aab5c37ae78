/*
 * Drives the scan through the dialog's Start and Stop and checks the buttons, the counts, the
 * findings and the log. The control runs the walk on a worker thread, while the recording dialog
 * notes each text shown and can hold that worker at a pause. Tests about timing follow one order:
 * hold, start, wait until the worker is held, act, release, then wait for the worker. Between
 * those points the worker stands still, so the dialog can be read without racing it.
 */
#include "scan/scan_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "scan/log_bytes.h"
#include "scan/recording_dialog.h"
#include "scan/scan_state.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::LogOf;
using testing::ReadBytes;
using testing::RecordingDialog;
using testing::TempFolder;
using testing::Totals;

// A flat folder of `count` files that the recording dialog lists as findings.
void FillWithExes(const TempFolder& folder, int count) {
  // One byte is too small for the real rating to list, so the findings come only from the dialog's
  // own listing by name.
  for (int i = 0; i < count; ++i) folder.Write("f" + std::to_string(i) + ".exe", "x");
}

// The three button states compared as one value, so that a test checks the whole row of buttons at
// once.
struct Buttons {
  bool start, stop, quarantine;
  friend bool operator==(const Buttons&, const Buttons&) = default;
};
// Quarantine goes with Start: it is enabled only while no scan is under way.
constexpr Buttons kScanning{false, true, false};
constexpr Buttons kIdle{true, false, true};

// Takes three separate reads, not one locked step. The tests call it when the worker is held, has
// ended or was not started, so the three belong together.
Buttons ButtonsOf(RecordingDialog& dialog) {
  return {dialog.IsEnabled(IDC_BTN_START), dialog.IsEnabled(IDC_BTN_STOP), dialog.IsEnabled(IDC_BTN_QUARANTINE)};
}

// Picks the folder's own files out of what was shown. The prefix ends in a separator, so a sibling
// folder whose name merely begins the same way does not match, and the closing text drops out too.
std::vector<std::string> FilesShownUnder(RecordingDialog& dialog, const TempFolder& folder) {
  std::vector<std::string> out;
  for (const auto& s : dialog.Shown()) {
    if (s.starts_with(folder.Slash())) out.push_back(s);
  }
  return out;
}

TEST(ScanControlTest, ScansTheFieldsFolderAndLogsTheFindings) {
  TempFolder tmp;
  tmp.Write("notes.txt", "x");
  tmp.Write("sub/tool.exe", "x");
  tmp.Write("sub/deeper/run.exe", "x");
  RecordingDialog dialog;
  dialog.ListExeFiles("45%");
  dialog.SetText(IDC_SCAN_PATH, tmp.Path().string());  // no trailing separator
  ScanControl control(dialog);

  control.OnStartScan();
  control.WaitForWorker();
  EXPECT_FALSE(control.WorkerRunning());
  // The field keeps the path as typed, although the logged paths below have the separator added.
  EXPECT_EQ(dialog.GetText(IDC_SCAN_PATH), tmp.Path().string());
  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), kTextScanDone);
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
  EXPECT_EQ(dialog.GetText(IDC_SCANNED_COUNT), "3");
  EXPECT_EQ(dialog.GetText(IDC_SUSPICIOUS_COUNT), "2");
  // A walk that runs to its end leaves the flag at 1; it is not cleared as it is by a stop.
  EXPECT_EQ(g_scanning.load(), 1);

  const std::string log = LogOf(tmp);
  EXPECT_TRUE(log.ends_with(Totals(3, 2))) << log;
  for (const char* f : {"sub/tool.exe", "sub/deeper/run.exe"}) {
    EXPECT_NE(log.find(tmp.Slash() + f + "\t\t45%\r\n"), std::string::npos) << f;
  }

  // Scanning again clears the list, counts the log itself and replaces it.
  control.OnStartScan();
  control.WaitForWorker();
  // Without clearing, the list would hold 2 + 2 = 4 rows here.
  EXPECT_EQ(dialog.List().Count(), 2);
  EXPECT_TRUE(LogOf(tmp).ends_with(Totals(4, 2)));
}

TEST(ScanControlTest, EmptyFieldAsksForAFolderAndStartsNothing) {
  RecordingDialog dialog;
  ScanControl control(dialog);
  control.OnStartScan();
  EXPECT_FALSE(control.WorkerRunning());
  const auto messages = dialog.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, kTextChooseFolderFirst);
  EXPECT_EQ(messages[0].style, MessageStyle::kOwned);
  EXPECT_EQ(ButtonsOf(dialog), kScanning);
  // Stop needs no worker to be running: it still puts the buttons back to idle.
  control.OnStopScan();
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
}

TEST(ScanControlTest, StopEndsTheWalkAndLogsTheFindingsSoFar) {
  TempFolder tmp;
  FillWithExes(tmp, 5);
  RecordingDialog dialog;
  dialog.ListExeFiles("60%");
  dialog.SetText(IDC_SCAN_PATH, tmp.Slash());
  ScanControl control(dialog);

  // The hold must come before the start, or the worker could pass its first pause before the test
  // gets hold of it.
  dialog.Hold();
  control.OnStartScan();
  dialog.WaitUntilHeld();  // after the first file
  EXPECT_EQ(ButtonsOf(dialog), kScanning);
  control.OnStopScan();
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
  // The order in which a folder gives its files is not fixed, so the test asks the dialog which of
  // the five came first.
  const auto firstFile = FilesShownUnder(dialog, tmp);
  ASSERT_EQ(firstFile.size(), 1u);
  // Stop changes the buttons at once but not this text: the closing text waits until the worker
  // has ended.
  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), firstFile[0]);

  dialog.Release();
  control.WaitForWorker();
  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), kTextScanDone);
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
  EXPECT_EQ(LogOf(tmp), firstFile[0] + "\t\t60%\r\n" + Totals(1, 1));
}

TEST(ScanControlTest, StartWhileTheLastScanWindsDownWaitsForIt) {
  TempFolder first, second;
  FillWithExes(first, 5);
  FillWithExes(second, 3);
  RecordingDialog dialog;
  dialog.ListExeFiles("30%");
  dialog.SetText(IDC_SCAN_PATH, first.Slash());
  ScanControl control(dialog);

  dialog.Hold();
  control.OnStartScan();
  dialog.WaitUntilHeld();
  control.OnStopScan();
  dialog.SetText(IDC_SCAN_PATH, second.Slash());
  control.OnStartScan();  // returns while the first worker is still held
  EXPECT_TRUE(control.WorkerRunning());
  EXPECT_EQ(ButtonsOf(dialog), kScanning);
  dialog.Release();
  // The first worker pauses no more; the next pause is the second scan's,
  // which begins only after the first has ended without touching the buttons.
  dialog.Hold();
  // Hold() cleared the sign of the earlier wait, so only a new pause can end this one.
  dialog.WaitUntilHeld();
  EXPECT_EQ(ButtonsOf(dialog), kScanning);
  EXPECT_TRUE(LogOf(first).ends_with(Totals(1, 1)));
  dialog.Release();
  control.WaitForWorker();
  // The first worker left the buttons to the newer scan.
  EXPECT_EQ(dialog.StartEnabledAtDone(), (std::vector<bool>{false, true}));

  // The first scan ended whole before the second began.
  const auto shown = dialog.Shown();
  const auto firstDone = std::find(shown.begin(), shown.end(), std::string(kTextScanDone));
  ASSERT_NE(firstDone, shown.end());
  EXPECT_TRUE(std::all_of(shown.begin(), firstDone, [&](const auto& s) { return s.starts_with(first.Slash()); }));
  // The last entry is the second scan's closing text, so the range stops one short of the end.
  EXPECT_TRUE(std::all_of(firstDone + 1, shown.end() - 1, [&](const auto& s) { return s.starts_with(second.Slash()); }));
  // The list is one file, the closing text, three files and the closing text, six entries in all.
  // With the first closing text at index 1 this gives 6 - 1 - 2 = 3 files of the second scan.
  EXPECT_EQ(shown.end() - firstDone - 2, 3);

  EXPECT_TRUE(LogOf(first).ends_with(Totals(1, 1)));
  EXPECT_TRUE(LogOf(second).ends_with(Totals(3, 3)));
  EXPECT_EQ(dialog.List().Count(), 3);
  // The global counter ends at 4, the 1 and the 3 of the two logs taken together.
  EXPECT_EQ(g_scannedCounter.load(), 4);
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
}

TEST(ScanControlTest, StopBeforeAWaitingStartBeganCancelsIt) {
  TempFolder first, second;
  FillWithExes(first, 5);
  FillWithExes(second, 3);
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, first.Slash());
  ScanControl control(dialog);

  dialog.Hold();
  control.OnStartScan();
  dialog.WaitUntilHeld();
  control.OnStopScan();
  dialog.SetText(IDC_SCAN_PATH, second.Slash());
  control.OnStartScan();
  control.OnStopScan();
  // Released only after the second stop, so the waiting start is cancelled before it could have
  // begun.
  dialog.Release();
  control.WaitForWorker();

  EXPECT_FALSE(control.WorkerRunning());
  EXPECT_TRUE(FilesShownUnder(dialog, second).empty());
  EXPECT_FALSE(fs::exists(second.Path() / "tolbrin.log"));
  // The first scan was stopped, not dropped, so it still writes its log.
  EXPECT_TRUE(fs::exists(first.Path() / "tolbrin.log"));
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
}

TEST(ScanControlTest, DestroyingTheControlStopsTheScanAndLetsItFinish) {
  TempFolder tmp;
  FillWithExes(tmp, 5);
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Slash());
  dialog.Hold();
  // Declared outside the block so that it outlives the control, whose destructor depends on it,
  // and can be joined afterwards.
  std::thread release;
  {
    ScanControl control(dialog);
    control.OnStartScan();
    dialog.WaitUntilHeld();
    // The destructor waits for the worker, which another thread lets go.
    release = std::thread([&] { dialog.Release(); });
  }
  release.join();
  EXPECT_EQ(g_scanning.load(), 0);
  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), kTextScanDone);
  // One of the five files was counted. There are no findings because this dialog was not told to
  // list any.
  EXPECT_TRUE(LogOf(tmp).ends_with(Totals(1, 0)));
}

TEST(ScanControlTest, TheTerminalScanCanLeaveTheLogOut) {
  TempFolder tmp;
  FillWithExes(tmp, 2);
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Slash());
  ScanControl control(dialog, ScanOptions{.writeLog = false});
  control.OnStartScan();
  control.WaitForWorker();
  // Leaving out the log changes nothing about the counting.
  EXPECT_EQ(dialog.GetText(IDC_SCANNED_COUNT), "2");
  EXPECT_FALSE(fs::exists(tmp.Path() / "tolbrin.log"));
}

}  // namespace
}  // namespace drevlin
