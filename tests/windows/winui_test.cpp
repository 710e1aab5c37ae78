// The native dialog, started for real (under Wine and Xvfb in CI) and driven
// with window messages: its template, a scan, Stop, the quarantine, and
// closing during a scan.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "dialog/columns.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "platform/move_file.h"
#include "platform/home_folder.h"
#include "platform/win32/wide_text.h"
#include "dialog_thread.h"
#include "support/pe_image_builder.h"
#include "win32_fixture.h"

namespace drevlin::testing {
namespace {

std::wstring Wide(std::string_view text) { return win32::ToWide(text); }

std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Two droppers (28 %), one typical image (5 %) and plain files.
void BuildTree(const WinTempFolder& folder, int plainFiles) {
  folder.Write("setup.exe", AsText(PeImageBuilder::Dropper().Build()));
  folder.Write("工具\\更新😀.exe", AsText(PeImageBuilder::Dropper().Build()));
  folder.Write("tools\\viewer.exe", AsText(PeImageBuilder::Typical().Build()));
  for (int i = 0; i < plainFiles; ++i) folder.Write("docs\\note" + std::to_string(i) + ".txt", "plain text");
}

TEST(WinDialog, TemplateAsSpecified) {
  DialogThread ui;
  ASSERT_NE(ui.Window(), nullptr);
  wchar_t caption[64] = {};
  ::GetWindowTextW(ui.Window(), caption, 64);
  EXPECT_EQ(std::wstring(caption), Wide(kDialogCaption));

  for (const ControlTemplate& control : kDialogControls) {
    HWND window = ui.Control(control.id);
    ASSERT_NE(window, nullptr) << control.id;
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    const std::wstring expectedClass = control.kind == ControlKind::kListView ? L"SysListView32"
                                       : control.kind == ControlKind::kStatic ? L"Static"
                                                                               : L"Button";
    EXPECT_EQ(_wcsicmp(className, expectedClass.c_str()), 0) << control.id;
    if (control.id != IDC_SCAN_PATH) EXPECT_EQ(ui.Text(control.id), Wide(control.initialText)) << control.id;

    // The place, in dialog units of the dialog's font (the size is mapped
    // on its own, as the dialog manager does).
    RECT expected{control.x, control.y, control.width, control.height};
    ::MapDialogRect(ui.Window(), &expected);
    expected.right += expected.left;
    RECT actual;
    ::GetWindowRect(window, &actual);
    ::MapWindowPoints(nullptr, ui.Window(), reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, expected.left) << control.id;
    EXPECT_EQ(actual.top, expected.top) << control.id;
    EXPECT_EQ(actual.right - actual.left, expected.right - expected.left) << control.id;
  }
  EXPECT_NE(::GetWindowLongW(ui.Control(IDC_BTN_START), GWL_STYLE) & BS_DEFPUSHBUTTON, 0);

  HWND list = ui.Control(IDC_RESULT_LIST);
  EXPECT_NE(::GetWindowLongW(list, GWL_STYLE) & LVS_REPORT, 0);
  EXPECT_EQ(ListView_GetExtendedListViewStyle(list) & (LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT),
            static_cast<DWORD>(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT));
  for (int column = 0; column < kColumnCount; ++column) {
    wchar_t heading[64] = {};
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT | LVCF_WIDTH;
    info.pszText = heading;
    info.cchTextMax = 64;
    ASSERT_TRUE(ListView_GetColumn(list, column, &info));
    EXPECT_EQ(std::wstring(heading), Wide(kResultColumns[column].heading));
    EXPECT_EQ(info.cx, kResultColumns[column].widthPixels);
  }

  // Idle, nothing scanned; the folder is the Windows folder.
  EXPECT_TRUE(ui.Enabled(IDC_BTN_START));
  EXPECT_FALSE(ui.Enabled(IDC_BTN_STOP));
  EXPECT_FALSE(ui.Enabled(IDC_BTN_QUARANTINE));
  EXPECT_NE(ui.Text(IDC_SCAN_PATH).find(L"\\"), std::wstring::npos);
}

TEST(WinDialog, ScanListsFindingsHighestFirstThenQuarantine) {
  WinTempFolder folder;
  BuildTree(folder, 3);
  DialogThread ui;
  ui.Dialog().SetText(IDC_SCAN_PATH, folder.Path());
  ui.Click(IDC_BTN_START);
  ASSERT_TRUE(ui.WaitForWorker());

  ASSERT_EQ(ui.Rows(), 3);
  EXPECT_EQ(ui.Cell(0, kColumnPercent), L"28%");
  EXPECT_EQ(ui.Cell(1, kColumnPercent), L"28%");
  EXPECT_EQ(ui.Cell(2, kColumnPercent), L"5%");
  EXPECT_EQ(ui.Cell(2, kColumnLevel), L" 低");
  EXPECT_EQ(ui.Cell(2, kColumnPath), Wide(folder.Path() + "tools\\viewer.exe"));
  EXPECT_EQ(ui.Text(IDC_CURRENT_FILE), Wide(kTextScanDone));
  EXPECT_EQ(ui.Text(IDC_SCANNED_COUNT), L"6");
  EXPECT_EQ(ui.Text(IDC_SUSPICIOUS_COUNT), L"3");
  EXPECT_TRUE(ui.Enabled(IDC_BTN_START));
  EXPECT_FALSE(ui.Enabled(IDC_BTN_STOP));
  EXPECT_TRUE(ui.Enabled(IDC_BTN_QUARANTINE));
  EXPECT_TRUE(EntryExists(folder.Path() + "tolbrin.log"));

  // Tick the row of the file with the Chinese and emoji name, as a click on
  // its check box does, and quarantine it.
  int row = 0;
  while (row < ui.Rows() && ui.Cell(row, kColumnPath).find(L"更新") == std::wstring::npos) ++row;
  ASSERT_LT(row, 2);
  ListView_SetCheckState(ui.Control(IDC_RESULT_LIST), row, TRUE);
  ASSERT_TRUE(ui.Dialog().Session()->Findings().IsTicked(row));
  ui.Click(IDC_BTN_QUARANTINE);

  EXPECT_EQ(ui.Rows(), 2);
  EXPECT_EQ(ui.Text(IDC_CURRENT_FILE), Wide(kTextQuarantineDone));
  EXPECT_FALSE(EntryExists(folder.Path() + "工具\\更新😀.exe"));
  const std::string quarantined = *HomeFolder() + "\\Virus-Quarantine\\更新😀.exe";
  EXPECT_TRUE(EntryExists(quarantined));
  ::DeleteFileW(win32::ToWide("\\\\?\\" + quarantined).c_str());
}

TEST(WinDialog, StopEndsTheWalkAndKeepsTheFindings) {
  WinTempFolder folder;
  BuildTree(folder, 150);  // 10 ms each: well over a second of walking
  DialogThread ui;
  ui.Dialog().SetText(IDC_SCAN_PATH, folder.Path());
  ui.Click(IDC_BTN_START);
  EXPECT_FALSE(ui.Enabled(IDC_BTN_START));
  EXPECT_TRUE(ui.Enabled(IDC_BTN_STOP));
  EXPECT_FALSE(ui.Enabled(IDC_BTN_QUARANTINE));
  ::Sleep(200);
  ui.Click(IDC_BTN_STOP);
  ASSERT_TRUE(ui.WaitForWorker());
  EXPECT_LT(std::stoi(ui.Text(IDC_SCANNED_COUNT)), 153);
  EXPECT_TRUE(ui.Enabled(IDC_BTN_START));
  EXPECT_TRUE(ui.Enabled(IDC_BTN_QUARANTINE));
  EXPECT_TRUE(EntryExists(folder.Path() + "tolbrin.log"));
}

TEST(WinDialog, EnterStartsAScanOnlyWhileStartIsEnabled) {
  WinTempFolder folder;
  BuildTree(folder, 100);
  DialogThread ui;
  ui.Dialog().SetText(IDC_SCAN_PATH, folder.Path());
  // Enter typed on the focused 退出 button starts the scan; it never closes.
  ::PostMessageW(ui.Control(IDC_BTN_EXIT), WM_KEYDOWN, VK_RETURN, 0);
  for (int i = 0; i < 500 && !ui.Enabled(IDC_BTN_STOP); ++i) ::Sleep(10);
  EXPECT_TRUE(ui.Enabled(IDC_BTN_STOP));
  ::PostMessageW(ui.Control(IDC_RESULT_LIST), WM_KEYDOWN, VK_RETURN, 0);
  ::Sleep(50);
  EXPECT_NE(ui.Dialog().Window(), nullptr);
  ui.Click(IDC_BTN_STOP);
  ASSERT_TRUE(ui.WaitForWorker());
}

// Closing during a scan stops the walk, lets the worker write its log (its
// calls into the window still answered), then ends the dialog.
TEST(WinDialog, CloseDuringAScanLetsTheWorkerFinishItsLog) {
  WinTempFolder folder;
  BuildTree(folder, 150);
  DialogThread ui;
  ui.Dialog().SetText(IDC_SCAN_PATH, folder.Path());
  ui.Click(IDC_BTN_START);
  ::Sleep(200);
  ::PostMessageW(ui.Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(ui.WaitForEnd());
  EXPECT_FALSE(ui.Dialog().WorkerRunning());
  EXPECT_TRUE(EntryExists(folder.Path() + "tolbrin.log"));
  EXPECT_NE(ui.Dialog().Session()->Summary().end, ScanEnd::kRunning);
}

}  // namespace
}  // namespace drevlin::testing
