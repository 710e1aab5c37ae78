// The native dialog, started for real (under Wine and Xvfb in CI) and driven
// with window messages: its template, a scan, Stop, the quarantine, closing
// during a scan, and the result list's context menu, Space and info tips.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialog/columns.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/finding_texts.h"
#include "dialog/held_work.h"
#include "dialog/quarantine_view.h"
#include "platform/config_folder.h"
#include "platform/folder.h"
#include "platform/home_folder.h"
#include "platform/move_file.h"
#include "platform/sha256.h"
#include "platform/win32/wide_text.h"
#include "archive/archive_fixture.h"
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

// Scans `folder` in the dialog and waits for the worker to finish.
bool Scan(DialogThread& ui, const WinTempFolder& folder) {
  ui.Dialog().SetText(IDC_SCAN_PATH, folder.Path());
  ui.Click(IDC_BTN_START);
  return ui.WaitForWorker();
}

TEST(WinDialog, ControlsFollowTheSharedTemplate) {
  DialogThread ui;
  ASSERT_NE(ui.Window(), nullptr);
  wchar_t caption[64] = {};
  ::GetWindowTextW(ui.Window(), caption, 64);
  EXPECT_EQ(std::wstring(caption), Wide(std::string_view("Drevlin            ")));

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
      EXPECT_EQ(ui.Text(control.id), Wide(InitialText(control, Language::kChinese))) << control.id;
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
  // No control draws over another (the credit line once ran under 退出).
  for (const ControlTemplate& a : kDialogControls) {
    for (const ControlTemplate& b : kDialogControls) {
      RECT ra, rb, both;
      ::GetWindowRect(ui.Control(a.id), &ra);
      ::GetWindowRect(ui.Control(b.id), &rb);
      if (a.id < b.id) {
        EXPECT_FALSE(::IntersectRect(&both, &ra, &rb)) << a.id << " overlaps " << b.id;
      }
    }
  }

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
    EXPECT_EQ(std::wstring(heading), Wide(TextOf(kResultColumns[column].heading, Language::kChinese)));
  }
  // The widths are in the dialog's units, so they scale with its DPI: the
  // percent and level columns keep theirs, the empty company column needs
  // only its heading, and the path column takes the rest of the list.
  const auto scaled = [&](int column) {
    RECT width{0, 0, kResultColumns[column].widthDu, 0};
    ::MapDialogRect(ui.Window(), &width);
    return static_cast<int>(width.right);
  };
  EXPECT_EQ(ListView_GetColumnWidth(list, kColumnPercent), scaled(kColumnPercent));
  EXPECT_EQ(ListView_GetColumnWidth(list, kColumnLevel), scaled(kColumnLevel));
  EXPECT_LT(ListView_GetColumnWidth(list, kColumnCompany), scaled(kColumnCompany));
  EXPECT_GE(ListView_GetColumnWidth(list, kColumnPath), scaled(kColumnPath) / 2);
  RECT client{};
  ::GetClientRect(list, &client);
  int columns = 0;
  for (int column = 0; column < kColumnCount; ++column) columns += ListView_GetColumnWidth(list, column);
  EXPECT_EQ(columns, client.right);
  HDC screen = ::GetDC(nullptr);
  std::printf("columns at %d DPI: %d %d %d %d in %d\n", ::GetDeviceCaps(screen, LOGPIXELSX),
              ListView_GetColumnWidth(list, 0), ListView_GetColumnWidth(list, 1), ListView_GetColumnWidth(list, 2),
              ListView_GetColumnWidth(list, 3), static_cast<int>(client.right));
  ::ReleaseDC(nullptr, screen);

  // The tab stops follow the eye (the dialog manager tabs in z-order): 选择,
  // the list, then the buttons left to right; the focus starts on 开始扫描.
  std::vector<int> tabStops;
  for (HWND child = ::GetWindow(ui.Window(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) tabStops.push_back(::GetDlgCtrlID(child));
  }
  EXPECT_EQ(tabStops, std::vector<int>(kTabOrder.begin(), kTabOrder.end()));
  HWND focused = nullptr;
  ui.Dialog().Exclusive([&] { focused = ::GetFocus(); });
  EXPECT_EQ(focused, ui.Control(IDC_BTN_START));
  // Tab from 选择, idle (停止扫描 and 放入隔离区 are greyed, so skipped).
  std::vector<int> tabbed;
  for (HWND at = ui.Control(IDC_BTN_CHOOSE); tabbed.size() < 5; at = ::GetNextDlgTabItem(ui.Window(), at, FALSE)) {
    tabbed.push_back(::GetDlgCtrlID(at));
  }
  EXPECT_EQ(tabbed, (std::vector<int>{IDC_BTN_CHOOSE, IDC_RESULT_LIST, IDC_BTN_START, IDC_BTN_EXIT, IDC_BTN_CHOOSE}));

  // Idle, nothing scanned; the folder is the Windows folder.
  EXPECT_TRUE(ui.Enabled(IDC_BTN_START));
  EXPECT_FALSE(ui.Enabled(IDC_BTN_STOP));
  EXPECT_FALSE(ui.Enabled(IDC_BTN_QUARANTINE));
  EXPECT_NE(ui.Text(IDC_SCAN_PATH).find(L"\\"), std::wstring::npos);
}

// Grown, the list takes the room and every other control keeps its
// distance to the nearest edge; it never gets smaller than the template.
TEST(WinDialog, GrowsFromTheTemplate) {
  DialogThread ui;
  const auto placeOf = [&](int id) {
    RECT r{};
    ::GetWindowRect(ui.Control(id), &r);
    ::MapWindowPoints(nullptr, ui.Window(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT window{};
  ::GetWindowRect(ui.Window(), &window);
  const RECT list = placeOf(IDC_RESULT_LIST), exit = placeOf(IDC_BTN_EXIT), start = placeOf(IDC_BTN_START);
  const RECT choose = placeOf(IDC_BTN_CHOOSE), label = placeOf(IDC_LBL_SCANNING);
  const int pathBefore = ListView_GetColumnWidth(ui.Control(IDC_RESULT_LIST), kColumnPath);

  MINMAXINFO limits{};
  ::SendMessageW(ui.Window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, window.right - window.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, window.bottom - window.top);
  EXPECT_NE(::GetWindowLongW(ui.Window(), GWL_STYLE) & WS_THICKFRAME, 0);

  ::SetWindowPos(ui.Window(), nullptr, 0, 0, window.right - window.left + 200, window.bottom - window.top + 100,
                 SWP_NOMOVE | SWP_NOZORDER);
  const auto moved = [](RECT r, int dx, int dy) {
    ::OffsetRect(&r, dx, dy);
    return r;
  };
  const auto same = [](const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != 0; };
  EXPECT_TRUE(same(placeOf(IDC_RESULT_LIST), RECT{list.left, list.top, list.right + 200, list.bottom + 100}));
  EXPECT_TRUE(same(placeOf(IDC_BTN_EXIT), moved(exit, 200, 100)));
  EXPECT_TRUE(same(placeOf(IDC_BTN_START), moved(start, 0, 100)));
  EXPECT_TRUE(same(placeOf(IDC_BTN_CHOOSE), moved(choose, 200, 0)));
  EXPECT_TRUE(same(placeOf(IDC_LBL_SCANNING), label));
  EXPECT_EQ(ListView_GetColumnWidth(ui.Control(IDC_RESULT_LIST), kColumnPath), pathBefore + 200);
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
  EXPECT_EQ(ui.Text(IDC_CURRENT_FILE), Wide(std::string_view("扫描完成!")));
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
  bool ticked = false;
  ui.Dialog().Exclusive([&] { ticked = ui.Dialog().ShownFindings().IsTicked(row); });
  ASSERT_TRUE(ticked);
  ui.Click(IDC_BTN_QUARANTINE);
  // It runs on the worker, with the buttons as during a scan.
  EXPECT_FALSE(ui.Enabled(IDC_BTN_START));
  EXPECT_FALSE(ui.Enabled(IDC_BTN_QUARANTINE));
  ASSERT_TRUE(ui.WaitForWorker());
  EXPECT_TRUE(ui.Enabled(IDC_BTN_QUARANTINE));

  EXPECT_EQ(ui.Rows(), 2);
  EXPECT_EQ(ui.Text(IDC_CURRENT_FILE), Wide(std::string(std::string_view("隔离完成!")) + " 已隔离 1 个文件"));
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

// The message box (or dialog) that `owner` owns, if one shows.
HWND OwnedBox(HWND owner) {
  struct Search {
    HWND owner;
    HWND box = nullptr;
  } search{owner};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        if (std::wstring(name) != L"#32770" || !::IsWindowVisible(window) || ::GetWindow(window, GW_OWNER) != s.owner) {
          return TRUE;
        }
        s.box = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.box;
}

// OwnedBox once it shows; null after ten seconds.
HWND WaitForBox(HWND owner) {
  for (int waited = 0; waited < 10000; waited += 10) {
    if (HWND box = OwnedBox(owner)) return box;
    ::Sleep(10);
  }
  return nullptr;
}

bool WaitUntilGone(HWND window) {
  for (int waited = 0; waited < 5000 && ::IsWindow(window); waited += 10) ::Sleep(10);
  return !::IsWindow(window);
}

// Presses a box's OK button and waits for the box to go.
bool CloseBox(HWND box) {
  ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  return WaitUntilGone(box);
}

// A box's text (the message box keeps it in a static with the id 0xFFFF).
std::wstring BoxText(HWND box) {
  wchar_t text[4096] = {};
  ::GetDlgItemTextW(box, 0xFFFF, text, 4096);
  return text;
}

// True once `done` holds, polled for ten seconds.
bool Within10s(const std::function<bool()>& done) {
  for (int waited = 0; waited < 10000; waited += 10) {
    if (done()) return true;
    ::Sleep(10);
  }
  return done();
}

std::wstring DialogText(HWND window, int id) {
  wchar_t text[1024] = {};
  ::GetDlgItemTextW(window, id, text, 1024);
  return text;
}

// The 隔离区 dialog's row whose original path is `path`, or -1.
int HeldRow(HWND view, const std::wstring& path) {
  HWND list = ::GetDlgItem(view, 1103);  // IDC_HELD_LIST
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    wchar_t original[1024] = {};
    ListView_GetItemText(list, row, 3, original, 1024);
    if (path == original) return row;
  }
  return -1;
}

// Every box the window shows is owned by it and closes with Esc, Enter and
// its button; the worker's warnings never stack.
TEST(WinDialog, MessageBoxesAreOwnedCloseAndNeverStack) {
  DialogThread ui;
  ui.Dialog().SetText(IDC_SCAN_PATH, "");
  std::thread asking;
  const struct {
    const char* name;
    std::function<void()> open;
  } boxes[] = {
      // WM_HELP carries a pointer, so it is sent, not posted: from a thread
      // of its own that waits while the box shows.
      {"help",
       [&] {
         asking = std::thread([window = ui.Window()] {
           HELPINFO info{};
           info.cbSize = sizeof info;
           ::SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
         });
       }},
      {"warning from the worker", [&] { ui.Dialog().ShowMessage(std::string_view("空目录!"), MessageStyle::kOwnedWarning); }},
      {"choose a folder first", [&] { ::PostMessageW(ui.Control(IDC_BTN_START), BM_CLICK, 0, 0); }},
  };
  for (const auto& box : boxes) {
    for (const int how : {VK_ESCAPE, VK_RETURN, 0}) {
      SCOPED_TRACE(std::string(box.name) + " " + std::to_string(how));
      box.open();
      HWND shown = WaitForBox(ui.Window());
      ASSERT_NE(shown, nullptr);
      EXPECT_FALSE(::IsWindowEnabled(ui.Window())) << "modal to the window";
      wchar_t caption[32] = {};
      ::GetWindowTextW(shown, caption, 32);
      EXPECT_EQ(std::wstring(caption), L"Drevlin");
      HWND ok = ::GetDlgItem(shown, IDOK);
      ASSERT_NE(ok, nullptr);
      if (how != 0) {
        ::PostMessageW(ok, WM_KEYDOWN, how, 1);
      } else {
        ::PostMessageW(ok, BM_CLICK, 0, 0);
      }
      EXPECT_TRUE(WaitUntilGone(shown));
      if (asking.joinable()) asking.join();
      ui.Click(IDC_BTN_STOP);  // Start asked for a folder and left the buttons as a scan shows them
    }
  }

  ui.Dialog().ShowMessage("first", MessageStyle::kOwnedWarning);
  ui.Dialog().ShowMessage("second", MessageStyle::kOwnedWarning);
  for (const wchar_t* text : {L"first", L"second"}) {
    HWND shown = WaitForBox(ui.Window());
    ASSERT_NE(shown, nullptr);
    ::Sleep(100);
    EXPECT_EQ(BoxText(shown), text);
    EXPECT_EQ(OwnedBox(shown), nullptr) << "no box on a box";
    ASSERT_TRUE(CloseBox(shown));
  }
}

// 打开所在文件夹 for a file the shell cannot find says so, and why.
TEST(WinDialog, OpenFolderThatFailsSaysWhy) {
  WinTempFolder folder;
  BuildTree(folder, 0);
  DialogThread ui;
  ASSERT_TRUE(Scan(ui, folder));
  const std::wstring path = ui.Cell(0, kColumnPath);
  ASSERT_TRUE(::DeleteFileW((L"\\\\?\\" + path).c_str()));
  ui.Dialog().Exclusive([&] {
    const winui::ListMenu menu = ui.Dialog().ListContextMenu(0);
    ui.Dialog().OnListMenuCommand(menu, winui::kCmdOpenFolder);
  });
  HWND box = WaitForBox(ui.Window());
  ASSERT_NE(box, nullptr);
  EXPECT_NE(BoxText(box).find(L"无法打开文件夹"), std::wstring::npos) << win32::FromWide(BoxText(box));
  EXPECT_NE(BoxText(box).find(path.substr(0, path.rfind(L'\\') + 1)), std::wstring::npos);
  EXPECT_TRUE(CloseBox(box));
}

// Closing during a scan stops the walk, lets the worker write its log (it
// needs nothing from the window), then ends the dialog.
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

// Builds the context menu on the window's thread, as a right-click over
// `row` does, and returns its items ("text", "(text)" when greyed, "-");
// `command` (if any) is then carried out as if chosen.
std::vector<std::wstring> MenuOf(DialogThread& ui, int row, UINT command = 0) {
  std::vector<std::wstring> items;
  ui.Dialog().Exclusive([&] {
    const winui::ListMenu menu = ui.Dialog().ListContextMenu(row);
    for (int i = 0; i < ::GetMenuItemCount(menu.menu.Get()); ++i) {
      const UINT state = ::GetMenuState(menu.menu.Get(), i, MF_BYPOSITION);
      wchar_t text[128] = {};
      ::GetMenuStringW(menu.menu.Get(), i, text, 128, MF_BYPOSITION);
      if (state & MF_SEPARATOR) {
        items.push_back(L"-");
      } else {
        items.push_back(state & MF_GRAYED ? L"(" + std::wstring(text) + L")" : std::wstring(text));
      }
    }
    ui.Dialog().OnListMenuCommand(menu, command);
  });
  return items;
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
      bool ticked = false;
      ui_.Dialog().Exclusive([&] { ticked = ui_.Dialog().ShownFindings().IsTicked(row); });
      EXPECT_EQ(ListView_GetCheckState(List(), row) != 0, ticked) << row;
      ticks += ticked ? '+' : '-';
    }
    return ticks;
  }
  std::vector<std::wstring> Menu(int row, UINT command = 0) { return MenuOf(ui_, row, command); }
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
  const std::wstring open = Wide(std::string_view("打开所在文件夹(&O)")), copy = Wide(std::string_view("复制路径(&C)"));
  const std::wstring all = Wide(std::string_view("全部勾选(&T)")), none = Wide(std::string_view("全部取消(&U)")), view = Wide(std::string_view("隔离区(&Q)..."));
  const std::wstring safe = Wide(std::string_view("标记为安全(&S)"));
  // Nothing selected and no row under the pointer: only the ticks apply.
  Select({});
  EXPECT_EQ(Menu(-1), (std::vector<std::wstring>{L"(" + open + L")", L"(" + copy + L")", L"(" + safe + L")", L"-",
                                                 all, none, L"-", view}));

  // Over a selected row: the whole selection, top to bottom, one per line.
  Select({2, 1});
  EXPECT_EQ(Menu(1, winui::kCmdCopyPaths),
            (std::vector<std::wstring>{open, copy, safe, L"-", all, none, L"-", view}));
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

// On an empty list only 隔离区... is offered.
TEST(WinDialog, ContextMenuOfAnEmptyListIsGreyed) {
  DialogThread ui;
  ui.Dialog().Exclusive([&] {
    const winui::ListMenu menu = ui.Dialog().ListContextMenu(-1);
    const int count = ::GetMenuItemCount(menu.menu.Get());
    ASSERT_EQ(count, 8);
    for (int i = 0; i + 1 < count; ++i) {
      if (::GetMenuState(menu.menu.Get(), i, MF_BYPOSITION) & MF_SEPARATOR) continue;
      EXPECT_NE(::GetMenuState(menu.menu.Get(), i, MF_BYPOSITION) & MF_GRAYED, 0u) << i;
    }
    EXPECT_EQ(::GetMenuState(menu.menu.Get(), count - 1, MF_BYPOSITION) & MF_GRAYED, 0u);
  });
}

// The 隔离区 dialog from the system menu: it lists the file just
// quarantined and gives it back to where it came from.
TEST(WinDialog, QuarantineViewRestoresAFile) {
  WinTempFolder folder;
  BuildTree(folder, 0);
  DialogThread ui;
  ASSERT_TRUE(Scan(ui, folder));
  const std::wstring path = ui.Cell(2, kColumnPath);  // the 5 % one
  ListView_SetCheckState(ui.Control(IDC_RESULT_LIST), 2, TRUE);
  ui.Click(IDC_BTN_QUARANTINE);
  ASSERT_TRUE(ui.WaitForWorker());
  ASSERT_FALSE(EntryExists(win32::FromWide(path)));

  // The system menu names it.
  HMENU system = ::GetSystemMenu(ui.Window(), FALSE);
  wchar_t last[64] = {};
  ::GetMenuStringW(system, ::GetMenuItemCount(system) - 1, last, 64, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(last), Wide(std::string_view("隔离区(&Q)...")));

  ::PostMessageW(ui.Window(), WM_SYSCOMMAND, 0x0010, 0);
  HWND view = WaitForBox(ui.Window());
  ASSERT_NE(view, nullptr);
  wchar_t title[64] = {};
  ::GetWindowTextW(view, title, 64);
  EXPECT_EQ(std::wstring(title), Wide(std::string_view("隔离区")));
  HWND list = ::GetDlgItem(view, 1103);  // IDC_HELD_LIST
  int row = -1;
  ASSERT_TRUE(Within10s([&] { return (row = HeldRow(view, path)) >= 0; }));
  wchar_t percent[16] = {};
  ListView_GetItemText(list, row, 2, percent, 16);
  EXPECT_EQ(std::wstring(percent), L"5%");
  ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
  ::PostMessageW(::GetDlgItem(view, 1104), BM_CLICK, 0, 0);  // 恢复到原处
  HWND said = WaitForBox(view);
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(BoxText(said).rfind(L"已恢复 1 个文件", 0), 0u) << win32::FromWide(BoxText(said));
  ASSERT_TRUE(CloseBox(said));
  EXPECT_TRUE(EntryExists(win32::FromWide(path)));
  ::PostMessageW(view, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitUntilGone(view));
}

// Each language's window: every control of the template shows its text and
// that text fits the control in the dialog's font; a box, a scan's and a
// quarantine's status lines and the 隔离区 view say their texts in it.
TEST(WinDialog, TextsInTheWindowsLanguage) {
  const struct {
    Language language;
    std::string_view chooseFirst, scanDone, low, quarantined, viewTitle, restore, holds;
  } cases[] = {
      {Language::kChinese, "请选择一个要扫描的目录！", "扫描完成!", " 低", "隔离完成! 已隔离 1 个文件", "隔离区",
       "恢复到原处", "隔离区 "},
      {Language::kEnglish, "Please choose a folder to scan!", "Scan complete!", "Low",
       "Quarantine complete! Files quarantined: 1", "Quarantine", "Restore", "Files in the quarantine "},
  };
  for (const auto& c : cases) {
    WinTempFolder folder;
    BuildTree(folder, 0);
    DialogThread ui(c.language);
    ASSERT_NE(ui.Window(), nullptr);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(ui.Window(), WM_GETFONT, 0, 0));
    HDC dc = ::GetDC(ui.Window());
    HGDIOBJ was = ::SelectObject(dc, font);
    for (const ControlTemplate& control : kDialogControls) {
      if (!control.text) continue;
      const std::wstring text = Wide(InitialText(control, c.language));
      EXPECT_EQ(ui.Text(control.id), text) << control.id;
      // A button's frame and margins take about 3 units each side.
      RECT place{0, 0, control.width - (control.kind == ControlKind::kStatic ? 0 : 6), 0};
      ::MapDialogRect(ui.Window(), &place);
      SIZE size{};
      ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      EXPECT_LE(size.cx, place.right) << win32::FromWide(text);
    }
    ::SelectObject(dc, was);
    ::ReleaseDC(ui.Window(), dc);

    ui.Dialog().SetText(IDC_SCAN_PATH, "");
    ::PostMessageW(ui.Control(IDC_BTN_START), BM_CLICK, 0, 0);
    HWND box = WaitForBox(ui.Window());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxText(box), Wide(c.chooseFirst));
    ASSERT_TRUE(CloseBox(box));
    ui.Click(IDC_BTN_STOP);

    ASSERT_TRUE(Scan(ui, folder));
    EXPECT_EQ(ui.Text(IDC_CURRENT_FILE), Wide(c.scanDone));
    EXPECT_EQ(ui.Cell(2, kColumnLevel), Wide(c.low));
    ListView_SetCheckState(ui.Control(IDC_RESULT_LIST), 2, TRUE);
    ui.Click(IDC_BTN_QUARANTINE);
    ASSERT_TRUE(ui.WaitForWorker());
    EXPECT_EQ(ui.Text(IDC_CURRENT_FILE), Wide(c.quarantined));

    ::PostMessageW(ui.Window(), WM_SYSCOMMAND, 0x0010, 0);
    HWND view = WaitForBox(ui.Window());
    ASSERT_NE(view, nullptr);
    wchar_t title[64] = {};
    ::GetWindowTextW(view, title, 64);
    EXPECT_EQ(std::wstring(title), Wide(c.viewTitle));
    wchar_t restore[64] = {};
    ::GetWindowTextW(::GetDlgItem(view, 1104), restore, 64);  // IDC_HELD_RESTORE
    EXPECT_EQ(std::wstring(restore), Wide(c.restore));
    std::wstring summary;
    EXPECT_TRUE(Within10s([&] {
      wchar_t text[512] = {};
      ::GetWindowTextW(::GetDlgItem(view, 1101), text, 512);  // IDC_HELD_SUMMARY
      summary = text;
      return summary.rfind(Wide(c.holds), 0) == 0;
    })) << win32::FromWide(summary);
    ::PostMessageW(view, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitUntilGone(view));
  }
}

// Answers a Yes/No box with Yes.
bool AnswerYes(HWND box) {
  ::PostMessageW(::GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
  return WaitUntilGone(box);
}

// A stored file deleted by hand: its row is marked, the line under the list
// says so, and 移除记录 drops it after asking. 永久删除 deletes a file for
// good after asking with the count. The dialog lies within the work area.
TEST(WinDialog, QuarantineViewMarksGoneFilesAndDeletesAfterAsking) {
  WinTempFolder folder;
  BuildTree(folder, 0);
  DialogThread ui;
  ASSERT_TRUE(Scan(ui, folder));
  ASSERT_EQ(ui.Rows(), 3);
  const std::wstring kept = ui.Cell(1, kColumnPath), lost = ui.Cell(2, kColumnPath);
  ListView_SetCheckState(ui.Control(IDC_RESULT_LIST), 1, TRUE);
  ListView_SetCheckState(ui.Control(IDC_RESULT_LIST), 2, TRUE);
  ui.Click(IDC_BTN_QUARANTINE);
  ASSERT_TRUE(ui.WaitForWorker());
  ASSERT_FALSE(EntryExists(win32::FromWide(kept)));

  ::PostMessageW(ui.Window(), WM_SYSCOMMAND, 0x0010, 0);
  HWND view = WaitForBox(ui.Window());
  ASSERT_NE(view, nullptr);
  HWND list = ::GetDlgItem(view, 1103);  // IDC_HELD_LIST
  ASSERT_TRUE(Within10s([&] { return HeldRow(view, lost) >= 0; }));
  wchar_t stored[512] = {};
  ListView_GetItemText(list, HeldRow(view, lost), 0, stored, 512);
  ::PostMessageW(view, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntilGone(view));
  ASSERT_TRUE(::DeleteFileW((L"\\\\?\\" + Wide(*HomeFolder()) + L"\\Virus-Quarantine\\" + stored).c_str()));

  ::PostMessageW(ui.Window(), WM_SYSCOMMAND, 0x0010, 0);
  view = WaitForBox(ui.Window());
  ASSERT_NE(view, nullptr);
  list = ::GetDlgItem(view, 1103);
  ASSERT_TRUE(Within10s([&] { return HeldRow(view, lost) >= 0 && HeldRow(view, kept) >= 0; }));
  wchar_t marked[512] = {};
  ListView_GetItemText(list, HeldRow(view, lost), 0, marked, 512);
  EXPECT_EQ(std::wstring(marked), Wide(std::string_view("（文件已丢失）")) + stored);
  EXPECT_NE(DialogText(view, 1101).find(L"条记录的文件已丢失"), std::wstring::npos);  // IDC_HELD_SUMMARY
  EXPECT_EQ(DialogText(view, 1107).rfind(L"注意：", 0), 0u) << win32::FromWide(DialogText(view, 1107));
  RECT frame{};
  ::GetWindowRect(view, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(view, MONITOR_DEFAULTTONEAREST), &monitor));
  RECT inside{};
  ::IntersectRect(&inside, &frame, &monitor.rcWork);
  EXPECT_TRUE(::EqualRect(&inside, &frame));

  // 永久删除 on the file still there.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(list, HeldRow(view, kept), LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_TRUE(Within10s([&] { return ::IsWindowEnabled(::GetDlgItem(view, 1108)) != 0; }));  // IDC_HELD_DELETE
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(view, 1109)));                                   // IDC_HELD_DROP
  ::PostMessageW(::GetDlgItem(view, 1108), BM_CLICK, 0, 0);
  HWND asked = WaitForBox(view);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(BoxText(asked), L"永久删除 1 个文件？此操作无法撤销。");
  ASSERT_TRUE(AnswerYes(asked));
  HWND said = WaitForBox(view);
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(BoxText(said).rfind(L"已永久删除 1 个文件。", 0), 0u) << win32::FromWide(BoxText(said));
  ASSERT_TRUE(CloseBox(said));
  EXPECT_EQ(HeldRow(view, kept), -1);
  EXPECT_FALSE(EntryExists(win32::FromWide(kept)));

  // 移除记录 on the row whose file is gone.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(list, HeldRow(view, lost), LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_TRUE(Within10s([&] { return ::IsWindowEnabled(::GetDlgItem(view, 1109)) != 0; }));
  ::PostMessageW(::GetDlgItem(view, 1109), BM_CLICK, 0, 0);
  asked = WaitForBox(view);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(BoxText(asked), L"移除 1 条记录？这些记录的文件已不在隔离文件夹中。");
  ASSERT_TRUE(AnswerYes(asked));
  said = WaitForBox(view);
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(BoxText(said).rfind(L"已移除 1 条记录。", 0), 0u) << win32::FromWide(BoxText(said));
  ASSERT_TRUE(CloseBox(said));
  EXPECT_EQ(HeldRow(view, lost), -1);
  ::PostMessageW(view, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitUntilGone(view));
}

// While another Drevlin holds the quarantine, the 隔离区 dialog says that it
// waits, answers messages, keeps Restore disabled and restores nothing;
// closing it ends the wait at once. Once the holder lets go it lists, and a
// restore works.
TEST(WinDialog, QuarantineViewWaitsForAnotherDrevlin) {
  WinTempFolder folder;
  BuildTree(folder, 0);
  DialogThread ui;
  ASSERT_TRUE(Scan(ui, folder));
  const std::wstring path = ui.Cell(2, kColumnPath);
  ListView_SetCheckState(ui.Control(IDC_RESULT_LIST), 2, TRUE);
  ui.Click(IDC_BTN_QUARANTINE);
  ASSERT_TRUE(ui.WaitForWorker());
  ASSERT_FALSE(EntryExists(win32::FromWide(path)));
  const auto hold = []() -> std::optional<Folder> {
    auto holder = Folder::Open(*HomeFolder() + "\\Virus-Quarantine", Hold::kPinned);
    if (!holder || !holder->Lock()) return std::nullopt;
    return std::move(holder).value();
  };
  const auto open = [&] {
    ::PostMessageW(ui.Window(), WM_SYSCOMMAND, 0x0010, 0);
    return WaitForBox(ui.Window());
  };
  const auto waits = [](HWND view) {
    return Within10s([&] { return DialogText(view, 1101) == Wide(std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（关闭此窗口可取消）")); });  // IDC_HELD_SUMMARY
  };
  const auto select = [&](HWND view) {
    int row = -1;
    if (!Within10s([&] { return (row = HeldRow(view, path)) >= 0; })) return false;
    ListView_SetItemState(::GetDlgItem(view, 1103), row, LVIS_SELECTED, LVIS_SELECTED);
    return Within10s([&] { return ::IsWindowEnabled(::GetDlgItem(view, 1104)) != 0; });  // 恢复到原处
  };

  auto holder = hold();
  ASSERT_TRUE(holder);
  HWND view = open();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waits(view));
  DWORD_PTR answer = 0;
  EXPECT_NE(::SendMessageTimeoutW(view, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0) << "answers while waiting";
  holder.reset();
  ASSERT_TRUE(select(view));

  // A restore while held waits and restores nothing; closing ends it.
  holder = hold();
  ASSERT_TRUE(holder);
  ::PostMessageW(::GetDlgItem(view, 1104), BM_CLICK, 0, 0);
  ASSERT_TRUE(waits(view));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(view, 1104)));
  ::PostMessageW(view, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitUntilGone(view));
  EXPECT_FALSE(EntryExists(win32::FromWide(path)));

  // Pressed while held, it restores once the holder lets go.
  holder.reset();
  view = open();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(select(view));
  holder = hold();
  ASSERT_TRUE(holder);
  ::PostMessageW(::GetDlgItem(view, 1104), BM_CLICK, 0, 0);
  ASSERT_TRUE(waits(view));
  EXPECT_FALSE(EntryExists(win32::FromWide(path)));
  holder.reset();
  HWND said = WaitForBox(view);
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(BoxText(said).rfind(L"已恢复 1 个文件", 0), 0u) << win32::FromWide(BoxText(said));
  ASSERT_TRUE(CloseBox(said));
  EXPECT_TRUE(EntryExists(win32::FromWide(path)));
  ::PostMessageW(view, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitUntilGone(view));
}

// While a quarantine waits for another Drevlin, a click on a check box
// changes nothing (the box shows the tick kept): what moves is what was
// ticked when Quarantine was pressed.
TEST(WinDialog, TicksAreFrozenWhileAQuarantineWaits) {
  WinTempFolder folder;
  BuildTree(folder, 0);
  DialogThread ui;
  ASSERT_TRUE(Scan(ui, folder));
  const HWND list = ui.Control(IDC_RESULT_LIST);
  const std::wstring ticked = ui.Cell(0, kColumnPath), unticked = ui.Cell(1, kColumnPath);
  ui.Click(IDC_BTN_QUARANTINE);  // nothing ticked: makes the folder
  ASSERT_TRUE(ui.WaitForWorker());
  auto held = Folder::Open(*HomeFolder() + "\\Virus-Quarantine", Hold::kPinned);
  ASSERT_TRUE(held && held->Lock());
  std::optional<Folder> holder = std::move(held).value();
  ListView_SetCheckState(list, 0, TRUE);
  ui.Click(IDC_BTN_QUARANTINE);
  ASSERT_TRUE(Within10s([&] { return ui.Text(IDC_CURRENT_FILE) == Wide(std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（按“停止扫描”可取消）")); }));

  ListView_SetCheckState(list, 0, FALSE);
  ListView_SetCheckState(list, 1, TRUE);
  EXPECT_NE(ListView_GetCheckState(list, 0), 0u);
  EXPECT_EQ(ListView_GetCheckState(list, 1), 0u);
  holder.reset();
  ASSERT_TRUE(ui.WaitForWorker());
  EXPECT_FALSE(EntryExists(win32::FromWide(ticked)));
  EXPECT_TRUE(EntryExists(win32::FromWide(unticked)));
  EXPECT_EQ(ui.Text(IDC_CURRENT_FILE), Wide(std::string(std::string_view("隔离完成!")) + " 已隔离 1 个文件"));
  ::DeleteFileW(win32::ToWide("\\\\?\\" + *HomeFolder() + "\\Virus-Quarantine\\" +
                              win32::FromWide(ticked.substr(ticked.rfind(L'\\') + 1))).c_str());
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

// Ctrl+A selects every row and ticks none.
TEST_F(WinResultList, CtrlASelectsEveryRow) {
  Select({1});
  ui_.Dialog().Exclusive([&] {
    BYTE keys[256] = {}, saved[256] = {};
    ::GetKeyboardState(saved);
    std::copy(std::begin(saved), std::end(saved), keys);
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(List(), WM_KEYDOWN, 'A', 1);
    ::SendMessageW(List(), WM_CHAR, 0x01, 1);
    ::SetKeyboardState(saved);
  });
  EXPECT_EQ(ListView_GetSelectedCount(List()), 3u);
  EXPECT_EQ(Ticks(), "---");
  // Without Ctrl, 'A' is the list's own type-to-find.
  Select({1});
  ui_.Dialog().Exclusive([&] { ::SendMessageW(List(), WM_KEYDOWN, 'A', 1); });
  EXPECT_EQ(ListView_GetSelectedCount(List()), 1u);
}

// A long company name: the columns still fill the list at the template's
// size; the company column gives up room before the path column goes below
// half its template width.
TEST(WinDialog, ColumnsFitTheListWithALongCompany) {
  WinTempFolder folder;
  folder.Write("signed.exe", AsText(PeImageBuilder::Dropper()
                                        .VersionInfo(0x0804, 1200, u"非常长的公司名称国际控股集团股份有限公司软件部")
                                        .Build()));
  // Hidden and read-only, it is listed even with version information.
  ASSERT_TRUE(::SetFileAttributesW(Wide("\\\\?\\" + folder.Path() + "signed.exe").c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  DialogThread ui;
  ASSERT_TRUE(Scan(ui, folder));
  ASSERT_EQ(ui.Rows(), 1);
  HWND list = ui.Control(IDC_RESULT_LIST);
  RECT client{};
  ::GetClientRect(list, &client);
  int columns = 0;
  for (int column = 0; column < kColumnCount; ++column) columns += ListView_GetColumnWidth(list, column);
  EXPECT_EQ(columns, client.right);
  RECT path{0, 0, kResultColumns[kColumnPath].widthDu, 0};
  ::MapDialogRect(ui.Window(), &path);
  EXPECT_GE(ListView_GetColumnWidth(list, kColumnPath), path.right / 2);
  EXPECT_GT(ListView_GetColumnWidth(list, kColumnCompany), 0);
  ::SetFileAttributesW(Wide("\\\\?\\" + folder.Path() + "signed.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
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
  const std::wstring expected = Wide(RulesTooltip(ui_.Dialog().Session()->Findings().At(2), Language::kChinese));
  ASSERT_EQ(expected.rfind(ui_.Cell(2, kColumnPath) + L"\n", 0), 0u);
  EXPECT_EQ(tip(2, INFOTIPSIZE), expected);
  EXPECT_EQ(tip(2, 8), expected.substr(0, 7));
}

// Focused with no focused row, the list gives the first row the focus (and
// with it the focus cue), selecting nothing.
TEST_F(WinResultList, TakingTheFocusFocusesTheFirstRow) {
  Select({});
  ui_.Dialog().Exclusive([&] {
    ::SetFocus(ui_.Control(IDC_BTN_START));
    ::SetFocus(List());
  });
  EXPECT_EQ(ListView_GetNextItem(List(), -1, LVNI_FOCUSED), 0);
  EXPECT_EQ(ListView_GetSelectedCount(List()), 0u);
  // A row that has the focus keeps it.
  Select({2});
  ui_.Dialog().Exclusive([&] {
    ::SetFocus(ui_.Control(IDC_BTN_START));
    ::SetFocus(List());
  });
  EXPECT_EQ(ListView_GetNextItem(List(), -1, LVNI_FOCUSED), 2);
}

// Drevlin's lists in the user's %APPDATA%\\Drevlin, for a test of its own:
// none at first, and put back as they were when the object goes. (The run's
// Wine prefix is its own; Wine has no SHSetKnownFolderPath to point the
// folder elsewhere.)
class ScopedLists {
 public:
  ScopedLists() : folder_(ConfigFolderPath().value_or(std::string())) {
    for (const char* name : kNames) {
      if (std::filesystem::exists(Path(name))) saved_.emplace_back(name, Read(name));
      std::filesystem::remove(Path(name));
    }
  }
  ~ScopedLists() {
    std::error_code ignored;
    for (const char* name : kNames) std::filesystem::remove(Path(name), ignored);
    for (const auto& [name, text] : saved_) std::ofstream(Path(name), std::ios::binary) << text;
  }
  ScopedLists(const ScopedLists&) = delete;
  ScopedLists& operator=(const ScopedLists&) = delete;

  bool Placed() const { return !folder_.empty(); }
  std::filesystem::path Path(std::string_view name) const { return std::filesystem::path(Wide(folder_ + "\\" + std::string(name))); }
  std::string Read(std::string_view name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  static constexpr const char* kNames[] = {"allowed.txt", "excluded.txt"};
  std::string folder_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

// The line that starts allowed.txt's entry for `bytes`: its digest and size.
std::string AllowedPrefix(std::string_view bytes) {
  return HexText(Sha256Of(bytes)) + " " + std::to_string(bytes.size()) + " ";
}

// A zip's member rows tick together, the check boxes showing it; the row
// menu says the archive moves whole, shows the archive in its folder and
// copies the member's name as shown.
TEST(WinDialog, MemberRowsTickTogetherAndTheMenuSaysSo) {
  WinTempFolder folder;
  folder.Write("dl\\setup.zip",
               AsText(WriteArchive(ArchiveForm::kZip, {{"bin/a.exe", PeImageBuilder::Dropper().Build()},
                                                       {"b.exe", PeImageBuilder::Typical().Build()}})));
  folder.Write("plain.exe", AsText(PeImageBuilder::Typical().Build()));
  DialogThread ui;
  std::vector<std::string> opened;
  ui.Dialog().SetFolderOpener([&](const std::string& file) { opened.push_back(file); });
  ASSERT_TRUE(Scan(ui, folder));
  ASSERT_EQ(ui.Rows(), 3);
  const std::string archive = folder.Path() + "dl\\setup.zip";
  ASSERT_EQ(ui.Cell(0, kColumnPath), Wide(archive + "!bin/a.exe"));
  const int b = ui.Cell(1, kColumnPath) == Wide(archive + "!b.exe") ? 1 : 2;

  HWND list = ui.Control(IDC_RESULT_LIST);
  ListView_SetCheckState(list, 0, TRUE);
  EXPECT_NE(ListView_GetCheckState(list, b), 0u) << "the other member's box shows the tick";
  EXPECT_EQ(ListView_GetCheckState(list, 3 - b), 0u);
  ListView_SetCheckState(list, b, FALSE);
  EXPECT_EQ(ListView_GetCheckState(list, 0), 0u);

  const std::vector<std::wstring> items = MenuOf(ui, 0, winui::kCmdOpenFolder);
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0], L"(" + Wide(std::string_view("隔离时将移动整个压缩包 setup.zip（2 行）")) + L")");
  EXPECT_EQ(items[1], L"-");
  EXPECT_EQ(items[2], Wide(std::string_view("打开所在文件夹(&O)")));
  EXPECT_EQ(opened, std::vector<std::string>{archive});
  MenuOf(ui, 0, winui::kCmdCopyPaths);
  EXPECT_EQ(ClipboardText(), Wide(archive + "!bin/a.exe"));
  EXPECT_EQ(MenuOf(ui, 3 - b)[0], Wide(std::string_view("打开所在文件夹(&O)")));
}

// 标记为安全 from the row menu puts the file's content into
// %APPDATA%\Drevlin\allowed.txt on the worker; its row leaves and the next
// scan does not list it. A damaged line of excluded.txt is said after the
// scan, and the list's other lines still count.
TEST(WinDialog, MarkSafeAndTheUsersLists) {
  ScopedLists lists;
  ASSERT_TRUE(lists.Placed());
  WinTempFolder folder;
  BuildTree(folder, 0);
  DialogThread ui;
  ASSERT_TRUE(Scan(ui, folder));
  ASSERT_EQ(ui.Rows(), 3);
  const std::wstring viewer = ui.Cell(2, kColumnPath);  // the 5 % one
  MenuOf(ui, 2, winui::kCmdMarkSafe);
  ASSERT_TRUE(ui.WaitForWorker());
  EXPECT_EQ(ui.Rows(), 2);
  EXPECT_EQ(ui.Text(IDC_CURRENT_FILE), Wide(std::string_view("已标记为安全：1 个文件")));
  EXPECT_EQ(lists.Read("allowed.txt").rfind(AllowedPrefix(AsText(PeImageBuilder::Typical().Build())), 0), 0u)
      << lists.Read("allowed.txt");
  ASSERT_TRUE(Scan(ui, folder));
  EXPECT_EQ(ui.Rows(), 2);

  {
    std::ofstream out(lists.Path("excluded.txt"), std::ios::binary);
    out << "..\\up\r\n" << "工具\\\r\n";
  }
  ASSERT_TRUE(Scan(ui, folder));
  EXPECT_EQ(ui.Rows(), 1);
  HWND box = WaitForBox(ui.Window());
  ASSERT_NE(box, nullptr);
  const std::string said = win32::FromWide(BoxText(box));
  EXPECT_NE(said.find("您的列表中有 1 行已损坏"), std::string::npos) << said;
  EXPECT_NE(said.find("第 1 行已跳过：模式中不能有“..”文件夹"), std::string::npos) << said;
  ASSERT_TRUE(CloseBox(box));
}

// 标记为安全 in the 隔离区 view asks, marks the stored file by its record,
// then gives it back; the box says both.
TEST(WinDialog, QuarantineViewMarksSafeThenRestores) {
  ScopedLists lists;
  ASSERT_TRUE(lists.Placed());
  WinTempFolder folder;
  BuildTree(folder, 0);
  DialogThread ui;
  ASSERT_TRUE(Scan(ui, folder));
  const std::wstring path = ui.Cell(2, kColumnPath);
  ListView_SetCheckState(ui.Control(IDC_RESULT_LIST), 2, TRUE);
  ui.Click(IDC_BTN_QUARANTINE);
  ASSERT_TRUE(ui.WaitForWorker());
  ASSERT_FALSE(EntryExists(win32::FromWide(path)));

  ::PostMessageW(ui.Window(), WM_SYSCOMMAND, 0x0010, 0);
  HWND view = WaitForBox(ui.Window());
  ASSERT_NE(view, nullptr);
  int row = -1;
  ASSERT_TRUE(Within10s([&] { return (row = HeldRow(view, path)) >= 0; }));
  HWND markSafe = ::GetDlgItem(view, 1110);  // IDC_HELD_MARK_SAFE
  EXPECT_EQ(DialogText(view, 1110), Wide(std::string_view("标记为安全")));
  EXPECT_FALSE(::IsWindowEnabled(markSafe));
  ListView_SetItemState(::GetDlgItem(view, 1103), row, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_TRUE(Within10s([&] { return ::IsWindowEnabled(markSafe) != 0; }));
  ::PostMessageW(markSafe, BM_CLICK, 0, 0);
  HWND asked = WaitForBox(view);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(BoxText(asked), Wide(std::string_view("将 1 个文件标记为安全并恢复？它们的内容以后不再列为可疑。")));
  ASSERT_TRUE(AnswerYes(asked));
  HWND said = WaitForBox(view);
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(BoxText(said), Wide(std::string_view("已标记为安全：1 个文件。\n已恢复 1 个文件。")));
  ASSERT_TRUE(CloseBox(said));
  EXPECT_TRUE(EntryExists(win32::FromWide(path)));
  EXPECT_EQ(lists.Read("allowed.txt").rfind(AllowedPrefix(AsText(PeImageBuilder::Typical().Build())), 0), 0u);
  ::PostMessageW(view, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitUntilGone(view));
}

}  // namespace
}  // namespace drevlin::testing
