// The native dialog, started for real (under Wine and Xvfb in CI) and driven
// with window messages: its template, a scan, Stop, the quarantine, closing
// during a scan, and the result list's context menu, Space and info tips.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/columns.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/finding_texts.h"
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

TEST(WinDialog, ControlsFollowTheSharedTemplate) {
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
    if (control.id != IDC_SCAN_PATH) {
      EXPECT_EQ(ui.Text(control.id), Wide(control.initialText)) << control.id;
    }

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
  EXPECT_EQ(ListView_GetExtendedListViewStyle(list) & (LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP),
            static_cast<DWORD>(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP));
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

// A scan of BuildTree's three findings, ready for the list's extras.
class WinResultList : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildTree(folder_, 0);
    ui_.Dialog().SetFolderOpener([this](const std::string& file) { opened_.push_back(file); });
    ui_.Dialog().SetText(IDC_SCAN_PATH, folder_.Path());
    ui_.Click(IDC_BTN_START);
    ASSERT_TRUE(ui_.WaitForWorker());
    ASSERT_EQ(ui_.Rows(), 3);
  }

  HWND List() const { return ui_.Control(IDC_RESULT_LIST); }
  // Selects exactly `rows`, the focus on the last of them.
  void Select(const std::vector<int>& rows) const {
    ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (const int row : rows) ListView_SetItemState(List(), row, LVIS_SELECTED, LVIS_SELECTED);
    if (!rows.empty()) ListView_SetItemState(List(), rows.back(), LVIS_FOCUSED, LVIS_FOCUSED);
  }
  // "+" for a ticked row, "-" for one that is not; the findings and the
  // check boxes must agree.
  std::string Ticks() {
    std::string ticks;
    for (int row = 0; row < ui_.Rows(); ++row) {
      const bool ticked = ui_.Dialog().Session()->Findings().IsTicked(row);
      EXPECT_EQ(ListView_GetCheckState(List(), row) != 0, ticked) << row;
      ticks += ticked ? '+' : '-';
    }
    return ticks;
  }
  // Builds the context menu on the window's thread, as a right-click over
  // `row` does, and returns its items ("text", "(text)" when greyed, "-");
  // `command` (if any) is then carried out as if chosen.
  std::vector<std::wstring> Menu(int row, UINT command = 0) {
    std::vector<std::wstring> items;
    ui_.Dialog().Exclusive([&] {
      const winui::ListMenu menu = ui_.Dialog().ListContextMenu(row);
      for (int i = 0; i < ::GetMenuItemCount(menu.menu.Get()); ++i) {
        const UINT state = ::GetMenuState(menu.menu.Get(), i, MF_BYPOSITION);
        wchar_t text[64] = {};
        ::GetMenuStringW(menu.menu.Get(), i, text, 64, MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
          items.push_back(L"-");
        } else {
          items.push_back(state & MF_GRAYED ? L"(" + std::wstring(text) + L")" : std::wstring(text));
        }
      }
      ui_.Dialog().OnListMenuCommand(menu, command);
    });
    return items;
  }
  // Presses Space on the list as the keyboard does (through the dialog's
  // message loop, which makes the WM_CHAR too) and gives the dialog's thread
  // time to take both.
  void PressSpace() const {
    const LPARAM down = 1 | (static_cast<LPARAM>(::MapVirtualKeyW(VK_SPACE, MAPVK_VK_TO_VSC)) << 16);
    ::PostMessageW(List(), WM_KEYDOWN, VK_SPACE, down);
    ::PostMessageW(List(), WM_KEYUP, VK_SPACE, down | (3L << 30));
    ::Sleep(200);
  }

  WinTempFolder folder_;
  DialogThread ui_;
  std::vector<std::string> opened_;
};

std::wstring ClipboardText() {
  std::wstring text;
  for (int attempt = 0; attempt < 50 && !::OpenClipboard(nullptr); ++attempt) ::Sleep(10);
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

TEST_F(WinResultList, ContextMenuActsOnTheSelectionOrTheRowUnderThePointer) {
  const std::wstring open = Wide(kTextOpenFolder), copy = Wide(kTextCopyPaths);
  const std::wstring all = Wide(kTextTickAll), none = Wide(kTextUntickAll);
  // Nothing selected and no row under the pointer: only the ticks apply.
  Select({});
  EXPECT_EQ(Menu(-1), (std::vector<std::wstring>{L"(" + open + L")", L"(" + copy + L")", L"-", all, none}));

  // Over a selected row: the whole selection, top to bottom, one per line.
  Select({2, 1});
  EXPECT_EQ(Menu(1, winui::kCmdCopyPaths), (std::vector<std::wstring>{open, copy, L"-", all, none}));
  EXPECT_EQ(ClipboardText(), ui_.Cell(1, kColumnPath) + L"\r\n" + ui_.Cell(2, kColumnPath));
  // Over a row outside the selection: that row alone.
  Menu(0, winui::kCmdCopyPaths);
  EXPECT_EQ(ClipboardText(), ui_.Cell(0, kColumnPath));
  Menu(0, winui::kCmdOpenFolder);
  Menu(-1, winui::kCmdOpenFolder);  // the first of the selection
  EXPECT_EQ(opened_, (std::vector<std::string>{win32::FromWide(ui_.Cell(0, kColumnPath)),
                                               win32::FromWide(ui_.Cell(1, kColumnPath))}));

  Menu(-1, winui::kCmdTickAll);
  EXPECT_EQ(Ticks(), "+++");
  Menu(2, winui::kCmdUntickAll);
  EXPECT_EQ(Ticks(), "---");
}

// The menu as the user opens it: WM_CONTEXTMENU through the list, from a
// right-click over a row (its screen point) or from the keyboard (-1, -1),
// then 复制路径 picked with the arrow keys.
TEST_F(WinResultList, ContextMenuOpensFromTheMouseAndTheKeyboard) {
  Select({1, 2});
  RECT row0{};
  ListView_GetItemRect(List(), 0, &row0, LVIR_BOUNDS);
  POINT overRow0{(row0.left + row0.right) / 2, (row0.top + row0.bottom) / 2};
  ::ClientToScreen(List(), &overRow0);
  const struct {
    LPARAM at;
    std::wstring copied;
  } cases[] = {
      {MAKELPARAM(overRow0.x, overRow0.y), ui_.Cell(0, kColumnPath)},
      {MAKELPARAM(-1, -1), ui_.Cell(1, kColumnPath) + L"\r\n" + ui_.Cell(2, kColumnPath)},
  };
  for (const auto& c : cases) {
    ::PostMessageW(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), c.at);
    for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) ::PostMessageW(List(), WM_KEYDOWN, key, 1);
    for (int waited = 0; waited < 2000 && ClipboardText() != c.copied; waited += 50) ::Sleep(50);
    EXPECT_EQ(ClipboardText(), c.copied);
  }
}

TEST(WinDialog, ContextMenuOfAnEmptyListIsGreyed) {
  DialogThread ui;
  ui.Dialog().Exclusive([&] {
    const winui::ListMenu menu = ui.Dialog().ListContextMenu(-1);
    for (int i = 0; i < ::GetMenuItemCount(menu.menu.Get()); ++i) {
      if (::GetMenuState(menu.menu.Get(), i, MF_BYPOSITION) & MF_SEPARATOR) continue;
      EXPECT_NE(::GetMenuState(menu.menu.Get(), i, MF_BYPOSITION) & MF_GRAYED, 0u) << i;
    }
    EXPECT_EQ(::GetMenuItemCount(menu.menu.Get()), 5);
  });
}

// Space over several rows gives them all the opposite of the focused row's
// tick, and the list's own toggle of the focused row does not undo it; over
// one row it stays the list's own toggle.
TEST_F(WinResultList, SpaceTicksEverySelectedRow) {
  ListView_SetCheckState(List(), 0, TRUE);
  Select({0, 2});  // the focus on row 2, unticked
  PressSpace();
  EXPECT_EQ(Ticks(), "+-+");
  PressSpace();
  EXPECT_EQ(Ticks(), "---");

  Select({1});
  PressSpace();
  EXPECT_EQ(Ticks(), "-+-");
}

// Hovering a row shows the whole path, the company and the rules that fired,
// as the other window does; a short buffer gets the start, terminated.
TEST_F(WinResultList, InfoTipShowsTheRulesOfTheRow) {
  const auto tip = [&](int row, int capacity) {
    std::wstring buffer(static_cast<std::size_t>(capacity) + 1, L'#');
    NMLVGETINFOTIPW request{};
    request.hdr = {List(), static_cast<UINT_PTR>(IDC_RESULT_LIST), LVN_GETINFOTIPW};
    request.pszText = buffer.data();
    request.cchTextMax = capacity;
    request.iItem = row;
    ::SendMessageW(ui_.Window(), WM_NOTIFY, IDC_RESULT_LIST, reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(buffer.back(), L'#');  // nothing written past the capacity
    return std::wstring(buffer.c_str());
  };
  const std::wstring expected = Wide(RulesTooltip(ui_.Dialog().Session()->Findings().At(2)));
  ASSERT_EQ(expected.rfind(ui_.Cell(2, kColumnPath) + L"\n", 0), 0u);
  EXPECT_EQ(tip(2, INFOTIPSIZE), expected);
  EXPECT_EQ(tip(2, 8), expected.substr(0, 7));
}

}  // namespace
}  // namespace drevlin::testing
