#include "dialog/scan_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_fixture.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "text/failure_texts.h"
#include "dialog/recording_dialog.h"
#include "dialog/scan_worker.h"
#include "platform/folder.h"
#include "platform/path_separator.h"
#include "scan/scan_session.h"
#include "support/as_ordinary_user.h"
#include "support/log_bytes.h"
#include "support/pe_image_builder.h"
#include "support/scoped_home.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::LogOf;
using testing::PeImageBuilder;
using testing::ReadBytes;
using testing::RecordingDialog;
using testing::TempFolder;
using testing::Totals;

// A flat folder of `count` images, each listed at 5 %.
void FillWithExes(const TempFolder& folder, int count) {
  const auto image = PeImageBuilder::Typical().Build();
  for (int i = 0; i < count; ++i) folder.Write("f" + std::to_string(i) + ".exe", image);
}

int RowCount(ScanControl& control) { return control.Shown().Count(); }

struct Buttons {
  bool start, stop, quarantine;
  friend bool operator==(const Buttons&, const Buttons&) = default;
};
constexpr Buttons kScanning{false, true, false};
constexpr Buttons kIdle{true, false, true};

Buttons ButtonsOf(RecordingDialog& dialog) {
  return {dialog.IsEnabled(IDC_BTN_START), dialog.IsEnabled(IDC_BTN_STOP), dialog.IsEnabled(IDC_BTN_QUARANTINE)};
}

// Applies what the worker posts, as the window does when woken, until
// `done` holds; false after 20 seconds.
bool DrainUntil(ScanControl& control, const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    control.DrainEvents();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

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
  tmp.Write("sub/tool.exe", PeImageBuilder::Typical().Build());
  tmp.Write("sub/deeper/run.exe", PeImageBuilder::Typical().Build());
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Path().string());  // no trailing separator
  ScanControl control(dialog);

  control.OnStartScan();
  control.WaitForWorker();
  EXPECT_FALSE(control.WorkerRunning());
  EXPECT_EQ(dialog.GetText(IDC_SCAN_PATH), tmp.Path().string());
  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), std::string_view("扫描完成!"));
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
  EXPECT_EQ(dialog.GetText(IDC_SCANNED_COUNT), "3");
  EXPECT_EQ(dialog.GetText(IDC_SUSPICIOUS_COUNT), "2");
  EXPECT_EQ(control.Session()->Scanning(), 1) << "a walk that ends by itself is no stop";

  const std::string log = LogOf(tmp);
  EXPECT_TRUE(log.ends_with(Totals(3, 2))) << log;
  for (const char* f : {"sub/tool.exe", "sub/deeper/run.exe"}) {
    EXPECT_NE(log.find(tmp.Slash(f) + "\t\t5%\r\n"), std::string::npos) << f;
  }

  // Scanning again clears the list, counts the log itself and replaces it.
  control.OnStartScan();
  control.WaitForWorker();
  EXPECT_EQ(RowCount(control), 2);
  EXPECT_TRUE(LogOf(tmp).ends_with(Totals(4, 2)));
}

// The worker never waits for the window: a scan runs to its log while the
// window applies nothing, and the window, woken once, then shows it all in
// the order it happened.
TEST(ScanControlTest, TheScanNeverWaitsForTheWindow) {
  TempFolder tmp;
  FillWithExes(tmp, 4);
  tmp.Write("notes.txt", "x");
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Slash());
  ScanControl control(dialog);
  control.OnStartScan();
  const auto logWritten = [&] {
    const auto session = control.Session();
    return session && session->Summary().logWritten;
  };
  for (int i = 0; i < 2000 && !logWritten(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(logWritten());
  EXPECT_TRUE(dialog.Shown().empty());
  EXPECT_EQ(RowCount(control), 0);
  EXPECT_TRUE(control.WorkerRunning()) << "its events wait for the window";

  control.WaitForWorker();
  EXPECT_EQ(dialog.Wakes(), 1) << "woken once while the queue was never emptied";
  const auto shown = dialog.Shown();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(FilesShownUnder(dialog, tmp).size(), 5u);
  EXPECT_EQ(shown.back(), std::string_view("扫描完成!"));
  EXPECT_EQ(RowCount(control), 4);
  EXPECT_EQ(dialog.GetText(IDC_SCANNED_COUNT), "5");
  EXPECT_EQ(dialog.GetText(IDC_SUSPICIOUS_COUNT), "4");
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
  EXPECT_FALSE(control.WorkerRunning());
  EXPECT_TRUE(LogOf(tmp).ends_with(Totals(5, 4)));
}

#ifndef _WIN32  // the quarantine folder is placed through HOME
// Scans `files` exes with the quarantine in a home of its own, then holds
// the quarantine's lock as another Drevlin would.
class QuarantineOnTheWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillWithExes(tree_, 2);
    dialog_.SetText(IDC_SCAN_PATH, tree_.Slash());
    control_.OnStartScan();
    control_.WaitForWorker();
    control_.OnQuarantine();  // nothing ticked: makes the folder
    control_.WaitForWorker();
    auto holder = Folder::Open((home_.Path() / "Virus-Quarantine").string(), Hold::kPinned);
    ASSERT_TRUE(holder && holder->Lock());
    holder_ = std::move(holder).value();
    ASSERT_EQ(RowCount(control_), 2);
  }

  // Ticks row 0, presses Quarantine and waits until the window says it waits.
  std::string QuarantineWhileHeld() {
    control_.Shown().SetTicked(0, true);
    std::string path = control_.Shown().At(0).path;
    control_.OnQuarantine();
    EXPECT_EQ(ButtonsOf(dialog_), kScanning);
    EXPECT_TRUE(DrainUntil(control_, [&] { return dialog_.GetText(IDC_CURRENT_FILE) == std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（按“停止扫描”可取消）"); }));
    EXPECT_TRUE(control_.WorkerRunning());
    EXPECT_EQ(ButtonsOf(dialog_), kScanning);
    EXPECT_TRUE(fs::exists(path));
    return path;
  }

  TempFolder home_;
  testing::ScopedHome homeVariable_{home_.Path().string()};
  TempFolder tree_;
  RecordingDialog dialog_;
  ScanControl control_{dialog_};
  std::optional<Folder> holder_;
};

TEST_F(QuarantineOnTheWorkerTest, WaitsForAnotherHolderThenMoves) {
  const std::string path = QuarantineWhileHeld();
  holder_.reset();
  control_.WaitForWorker();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(home_.Path() / "Virus-Quarantine" / fs::path(path).filename()));
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), std::string(std::string_view("隔离完成!")) + " 已隔离 1 个文件");
  EXPECT_EQ(RowCount(control_), 1);
  EXPECT_EQ(control_.Session()->Findings().Count(), 1) << "the scan's own list agrees";
  EXPECT_EQ(ButtonsOf(dialog_), kIdle);
  EXPECT_TRUE(dialog_.Messages().empty());
}

// What moves is what was ticked when Quarantine was pressed: while it waits
// the ticks take no change, from a click or from the menu's 全部取消, and
// they thaw when it ends. The status counts the files as they go.
TEST_F(QuarantineOnTheWorkerTest, TicksAreFrozenWhileItWaits) {
  const std::string path = QuarantineWhileHeld();
  const std::string other = control_.Shown().At(1).path;
  EXPECT_TRUE(control_.Shown().TicksFrozen());
  for (int r = 0; r < 2; ++r) control_.Shown().SetTicked(r, false);  // 全部取消
  control_.Shown().SetTicked(1, true);
  EXPECT_TRUE(control_.Shown().IsTicked(0));
  EXPECT_FALSE(control_.Shown().IsTicked(1));

  holder_.reset();
  control_.WaitForWorker();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(other));
  ASSERT_EQ(RowCount(control_), 1);
  EXPECT_EQ(control_.Shown().At(0).path, other);
  const auto shown = dialog_.Shown();
  const std::vector<std::string> last(shown.end() - 4, shown.end());
  EXPECT_EQ(last, (std::vector<std::string>{"正在隔离：0/1", std::string(std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（按“停止扫描”可取消）")), "正在隔离：1/1",
                                            std::string(std::string_view("隔离完成!")) + " 已隔离 1 个文件"}));
  EXPECT_FALSE(control_.Shown().TicksFrozen());
  control_.Shown().SetTicked(0, true);
  EXPECT_TRUE(control_.Shown().IsTicked(0));
}

TEST_F(QuarantineOnTheWorkerTest, StopEndsTheWaitWithNothingMoved) {
  const std::string path = QuarantineWhileHeld();
  control_.OnStopScan();
  control_.WaitForWorker();
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), std::string_view("隔离已停止：未移动任何文件。"));
  EXPECT_FALSE(control_.Shown().TicksFrozen());
  EXPECT_EQ(RowCount(control_), 2);
  EXPECT_EQ(control_.Session()->Findings().Count(), 2);
  EXPECT_EQ(ButtonsOf(dialog_), kIdle);
  EXPECT_TRUE(dialog_.Messages().empty());
}
// Ticking one member row of a zip quarantines the zip: every row of it
// leaves the window's list, and the status counts them as they go.
TEST(ScanControlTest, AMemberRowQuarantinesItsArchiveWithAllItsRows) {
  TempFolder home, tree;
  testing::ScopedHome homeVariable(home.Path().string());
  const auto image = PeImageBuilder::Typical().Build();
  const fs::path zip = tree.Write(
      "setup.zip", testing::WriteArchive(testing::ArchiveForm::kZip, {{"a.exe", image}, {"bin/b.exe", image}}));
  const fs::path plain = tree.Write("plain.exe", image);
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tree.Slash());
  ScanControl control(dialog);
  control.OnStartScan();
  control.WaitForWorker();
  ASSERT_EQ(RowCount(control), 3);
  for (int r = 0; r < 3; ++r) {
    if (control.Shown().At(r).path.InArchive()) {
      control.Shown().SetTicked(r, true);
      break;
    }
  }

  control.OnQuarantine();
  control.WaitForWorker();
  EXPECT_FALSE(fs::exists(zip));
  EXPECT_TRUE(fs::exists(home.Path() / "Virus-Quarantine" / "setup.zip"));
  ASSERT_EQ(RowCount(control), 1);
  EXPECT_EQ(control.Shown().At(0).path, plain.string());
  EXPECT_EQ(control.Session()->Findings().Count(), 1) << "the scan's own list agrees";
  const auto shown = dialog.Shown();
  const std::vector<std::string> last(shown.end() - 4, shown.end());
  EXPECT_EQ(last, (std::vector<std::string>{"正在隔离：0/2", "正在隔离：1/2", "正在隔离：2/2",
                                            std::string(std::string_view("隔离完成!")) + " 已隔离 1 个文件"}));
  EXPECT_TRUE(dialog.Messages().empty());
}
#endif

#ifndef _WIN32  // POSIX rights
// A scan that could not read everything still ends with "扫描完成!", then
// says how much it could not read, in a message that holds up nothing.
TEST(ScanControlTest, AnIncompleteScanSaysSoAfterTheDoneText) {
  TempFolder tmp;
  tmp.Write("open.exe", PeImageBuilder::Typical().Build());
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Path().string());
  {
    ScanControl control(dialog);
    control.OnStartScan();
    control.WaitForWorker();
  }
  EXPECT_TRUE(dialog.Messages().empty()) << "a complete scan shows no message";

  // A subfolder that cannot be listed: the scan says it is incomplete.
  tmp.Write("locked/inside.exe", PeImageBuilder::Typical().Build());
  // Writable by all, so the ordinary user below can write the log there.
  fs::permissions(tmp.Path(), fs::perms::all);
  fs::permissions(tmp.Path() / "locked", fs::perms::none);
  // That user has no lists of their own (nor a home it may read).
  const testing::ScopedVariable noLists("XDG_CONFIG_HOME", (tmp.Path() / "no-config").string());
  const auto incomplete = [&] {
    RecordingDialog locked;
    locked.SetText(IDC_SCAN_PATH, tmp.Path().string());
    ScanControl control(locked);
    control.OnStartScan();
    control.WaitForWorker();
    const auto messages = locked.Messages();
    return locked.GetText(IDC_CURRENT_FILE) == std::string_view("扫描完成!") && messages.size() == 1 &&
           messages[0].text.starts_with("扫描不完整：1 个文件夹无法读取。\n\n" + tmp.Slash() + "locked/\n") &&
           messages[0].style == MessageStyle::kOwnedWarning;
  };
  testing::ExpectAsOrdinaryUser(incomplete);
  fs::permissions(tmp.Path() / "locked", fs::perms(0755));
}
#endif

// A folder that cannot be scanned at all (gone before Start, or a file given
// in its place) is no scan done: the status says why, never "扫描完成!", and
// one message names it (a file as given) and says why.
TEST(ScanControlTest, AFolderThatCannotBeScannedIsNotSaidAsDone) {
  TempFolder tmp;
  const std::string gone = (tmp.Path() / "gone").string();
  const std::string file = tmp.Write("some.exe", PeImageBuilder::Typical().Build()).string();
  const struct {
    std::string given;
    std::string shownPath;
    std::errc why;
    std::string reason;
  } cases[] = {
      {gone, gone + std::string(1, kPathSeparator), std::errc::no_such_file_or_directory, "文件或目录不存在"},
      {file, file, std::errc::not_a_directory, "不是目录（是文件）"},
  };
  for (const auto& c : cases) {
    RecordingDialog dialog;
    dialog.SetText(IDC_SCAN_PATH, c.given);
    ScanControl control(dialog);
    control.OnStartScan();
    control.WaitForWorker();
    const auto shown = dialog.Shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(std::string_view("扫描完成!"))), 0) << c.given;
    const std::string status = dialog.GetText(IDC_CURRENT_FILE);
    EXPECT_EQ(status, ScanFailedStatus(Error::System(std::make_error_code(c.why)), Language::kChinese)) << c.given;
    EXPECT_TRUE(status.starts_with("无法扫描：" + c.reason)) << status;
    EXPECT_EQ(ButtonsOf(dialog), kIdle);
    const auto messages = dialog.Messages();
    ASSERT_EQ(messages.size(), 1u) << c.given;
    EXPECT_EQ(messages[0].text, ScanFailedText(c.shownPath, Error::System(std::make_error_code(c.why)), Language::kChinese));
    EXPECT_EQ(messages[0].style, MessageStyle::kOwnedWarning);
  }
}

// Another folder chosen: the rows, counts and status of the last one go (the
// rows are that folder's); the same folder chosen again keeps them.
TEST(ScanControlTest, ChoosingAnotherFolderClearsTheList) {
  TempFolder tmp, other;
  FillWithExes(tmp, 2);
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Slash());
  ScanControl control(dialog);
  control.OnStartScan();
  control.WaitForWorker();
  control.OnFolderChosen(tmp.Slash());
  EXPECT_EQ(RowCount(control), 2);
  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), std::string_view("扫描完成!"));

  control.OnFolderChosen(other.Slash());
  EXPECT_EQ(dialog.GetText(IDC_SCAN_PATH), other.Slash());
  EXPECT_EQ(RowCount(control), 0);
  for (const int id : {IDC_SCANNED_COUNT, IDC_SUSPICIOUS_COUNT, IDC_CURRENT_FILE}) EXPECT_EQ(dialog.GetText(id), "") << id;
}

#ifndef _WIN32  // the quarantine folder placed through HOME
// The quarantine folder, or a folder inside it, is refused in a box before
// anything is read or written; another user's quarantine met below the
// scanned folder is skipped and named in the incomplete-scan box.
TEST(ScanControlTest, NoQuarantineFolderIsScanned) {
  TempFolder home;
  testing::ScopedHome homeVariable(home.Path().string());
  home.Write("Virus-Quarantine/a.exe.001", PeImageBuilder::Dropper().Build());
  home.Write("Virus-Quarantine/manifest.jsonl", std::string_view());
  home.Write("Virus-Quarantine/sub/b.exe", PeImageBuilder::Dropper().Build());
  for (const fs::path& folder : {home.Path() / "Virus-Quarantine", home.Path() / "Virus-Quarantine/sub"}) {
    RecordingDialog dialog;
    dialog.SetText(IDC_SCAN_PATH, folder.string());
    dialog.SetText(IDC_CURRENT_FILE, "earlier");
    ScanControl control(dialog);
    control.OnStartScan();
    control.WaitForWorker();
    const auto messages = dialog.Messages();
    ASSERT_EQ(messages.size(), 1u) << folder;
    EXPECT_EQ(messages[0].text, std::string_view("不能扫描隔离区文件夹；请用 隔离区 查看其中的文件"));
    EXPECT_EQ(messages[0].style, MessageStyle::kOwnedWarning);
    EXPECT_NE(dialog.GetText(IDC_CURRENT_FILE), std::string_view("扫描完成!"));
    EXPECT_EQ(ButtonsOf(dialog), kIdle);
    EXPECT_EQ(control.Session(), nullptr);
    EXPECT_FALSE(fs::exists(folder / "tolbrin.log"));
  }

  TempFolder tree;
  tree.Write("v/Virus-Quarantine/manifest.jsonl", std::string_view());
  tree.Write("v/Virus-Quarantine/held.exe", PeImageBuilder::Dropper().Build());
  tree.Write("v/Downloads/tool.exe", PeImageBuilder::Typical().Build());
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tree.Path().string());
  ScanControl control(dialog);
  control.OnStartScan();
  control.WaitForWorker();
  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), std::string_view("扫描完成!"));
  ASSERT_EQ(RowCount(control), 1);
  EXPECT_EQ(control.Shown().At(0).path, tree.Slash("v/Downloads/tool.exe"));
  const auto messages = dialog.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "已跳过 1 个隔离区文件夹（隔离区从不扫描）。\n\n" + tree.Slash("v/Virus-Quarantine/") +
                                  "\n    隔离区文件夹，已跳过");
}
#endif

TEST(ScanControlTest, EmptyFieldAsksForAFolderAndStartsNothing) {
  RecordingDialog dialog;
  ScanControl control(dialog);
  control.OnStartScan();
  EXPECT_FALSE(control.WorkerRunning());
  const auto messages = dialog.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, std::string_view("请选择一个要扫描的目录！"));
  EXPECT_EQ(messages[0].style, MessageStyle::kOwnedCaution);
  EXPECT_EQ(ButtonsOf(dialog), kScanning);
  control.OnStopScan();
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
}

TEST(ScanControlTest, StopEndsTheWalkAndLogsTheFindingsSoFar) {
  TempFolder tmp;
  FillWithExes(tmp, 5);
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Slash());
  ScanControl control(dialog);

  dialog.Hold();
  control.OnStartScan();
  dialog.WaitUntilHeld();  // after the first file
  control.DrainEvents();
  EXPECT_EQ(ButtonsOf(dialog), kScanning);
  control.OnStopScan();
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
  const auto firstFile = FilesShownUnder(dialog, tmp);
  ASSERT_EQ(firstFile.size(), 1u);
  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), firstFile[0]);

  dialog.Release();
  control.WaitForWorker();
  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), std::string_view("扫描完成!"));
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
  EXPECT_EQ(LogOf(tmp), firstFile[0] + "\t\t5%\r\n" + Totals(1, 1));
}

// Stop pressed the moment a scan starts still ends it the usual way: with
// "扫描完成!" and its log.
TEST(ScanControlTest, StopRightAfterStartStillEndsWithTheLog) {
  TempFolder tmp;
  FillWithExes(tmp, 5);
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Slash());
  ScanControl control(dialog);
  control.OnStartScan();
  control.OnStopScan();
  control.WaitForWorker();
  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), std::string_view("扫描完成!"));
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
  EXPECT_EQ(control.Session()->Scanning(), 0);
  EXPECT_TRUE(fs::exists(tmp.Path() / "tolbrin.log"));
}

TEST(ScanControlTest, StartWhileTheLastScanWindsDownWaitsForIt) {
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
  control.OnStartScan();  // returns while the first worker is still held
  EXPECT_TRUE(control.WorkerRunning());
  EXPECT_EQ(ButtonsOf(dialog), kScanning);
  dialog.Release();
  // The first worker pauses no more; the next pause is the second scan's,
  // which begins only after the first has ended without touching the buttons.
  dialog.Hold();
  dialog.WaitUntilHeld();
  control.DrainEvents();
  EXPECT_EQ(ButtonsOf(dialog), kScanning);
  EXPECT_TRUE(LogOf(first).ends_with(Totals(1, 1)));
  dialog.Release();
  control.WaitForWorker();
  // The first worker left the buttons to the newer scan.
  EXPECT_EQ(dialog.StartEnabledAtDone(), (std::vector<bool>{false, true}));

  // The first scan ended whole before the second began.
  const auto shown = dialog.Shown();
  const auto firstDone = std::find(shown.begin(), shown.end(), std::string(std::string_view("扫描完成!")));
  ASSERT_NE(firstDone, shown.end());
  EXPECT_TRUE(std::all_of(shown.begin(), firstDone, [&](const auto& s) { return s.starts_with(first.Slash()); }));
  EXPECT_TRUE(std::all_of(firstDone + 1, shown.end() - 1, [&](const auto& s) { return s.starts_with(second.Slash()); }));
  EXPECT_EQ(shown.end() - firstDone - 2, 3);

  EXPECT_TRUE(LogOf(first).ends_with(Totals(1, 1)));
  EXPECT_TRUE(LogOf(second).ends_with(Totals(3, 3)));
  EXPECT_EQ(RowCount(control), 3);
  EXPECT_EQ(control.Session()->ScannedCounter(), 4);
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
  dialog.Release();
  control.WaitForWorker();

  EXPECT_FALSE(control.WorkerRunning());
  EXPECT_TRUE(FilesShownUnder(dialog, second).empty());
  EXPECT_FALSE(fs::exists(second.Path() / "tolbrin.log"));
  EXPECT_TRUE(fs::exists(first.Path() / "tolbrin.log"));
  EXPECT_EQ(ButtonsOf(dialog), kIdle);
}

TEST(ScanControlTest, DestroyingTheControlStopsTheScanAndLetsItFinish) {
  TempFolder tmp;
  FillWithExes(tmp, 5);
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Slash());
  dialog.Hold();
  std::thread release;
  {
    ScanControl control(dialog);
    control.OnStartScan();
    dialog.WaitUntilHeld();
    // The destructor asks the scan to stop and waits for the worker, which
    // another thread lets go once the stop is asked for (not before: the
    // worker would walk on meanwhile).
    const std::shared_ptr<ScanSession> session = control.Session();
    release = std::thread([&dialog, session] {
      while (session->Scanning() == 1) std::this_thread::yield();
      dialog.Release();
    });
  }
  release.join();
  // Stopped after the file in hand, its log written; what it posted for the
  // window that is going was left unapplied.
  EXPECT_TRUE(LogOf(tmp).ends_with(Totals(1, 1))) << LogOf(tmp);
}

// Each window runs its own scan: stopping one leaves the other running with
// its own counts and findings.
TEST(ScanControlTest, TwoDialogsScanSideBySide) {
  TempFolder first, second;
  FillWithExes(first, 5);
  FillWithExes(second, 3);
  RecordingDialog one, two;
  one.SetText(IDC_SCAN_PATH, first.Slash());
  two.SetText(IDC_SCAN_PATH, second.Slash());
  ScanControl controlOne(one), controlTwo(two);

  one.Hold();
  two.Hold();
  controlOne.OnStartScan();
  controlTwo.OnStartScan();
  one.WaitUntilHeld();
  two.WaitUntilHeld();
  controlOne.OnStopScan();
  one.Release();
  controlOne.WaitForWorker();
  EXPECT_TRUE(controlTwo.WorkerRunning());
  EXPECT_EQ(ButtonsOf(two), kScanning);
  EXPECT_EQ(LogOf(first), FilesShownUnder(one, first)[0] + "\t\t5%\r\n" + Totals(1, 1));

  two.Release();
  controlTwo.WaitForWorker();
  EXPECT_TRUE(LogOf(second).ends_with(Totals(3, 3)));
  EXPECT_EQ(RowCount(controlTwo), 3);
  EXPECT_EQ(RowCount(controlOne), 1);
  EXPECT_EQ(two.GetText(IDC_SCANNED_COUNT), "3");
}

// A log that cannot be written is said out loud once the scan is done, with
// the log's path and why; the status keeps its text.
TEST(ScanControlTest, ALogThatCannotBeWrittenIsReportedWithItsReason) {
  TempFolder tmp;
  FillWithExes(tmp, 1);
  fs::create_directory(tmp.Path() / "tolbrin.log");
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Slash());
  ScanControl control(dialog);
  control.OnStartScan();
  control.WaitForWorker();
  EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), std::string_view("扫描完成!"));
  const auto messages = dialog.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].style, MessageStyle::kOwnedWarning);
  EXPECT_NE(messages[0].text.find(tmp.Slash() + "tolbrin.log"), std::string::npos) << messages[0].text;
  EXPECT_NE(messages[0].text.find("已有同名的目录"), std::string::npos) << messages[0].text;
}

TEST(ScanControlTest, TheTerminalScanCanLeaveTheLogOut) {
  TempFolder tmp;
  FillWithExes(tmp, 2);
  RecordingDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tmp.Slash());
  ScanControl control(dialog, ScanOptions{.writeLog = false});
  control.OnStartScan();
  control.WaitForWorker();
  EXPECT_EQ(dialog.GetText(IDC_SCANNED_COUNT), "2");
  EXPECT_FALSE(fs::exists(tmp.Path() / "tolbrin.log"));
}

}  // namespace
}  // namespace drevlin
