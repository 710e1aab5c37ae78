#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dialog/dialog.h"
#include "dialog/scan_control.h"
#include "dialog/window_layout.h"
#include "winui/list_menu.h"
#include "winui/result_list.h"

namespace drevlin::winui {

// The program's one window, the IDD_MAIN dialog: its handlers drive scans
// and the quarantine through the shared dialog layer, and it is the Dialog
// that shows what the scan worker posts: the worker wakes the window with a
// posted message and goes on; the window applies the events on its thread.
class MainDlg : public Dialog {
 public:
  // Shows the folder that holds `file` (a finding's path) with the file selected.
  using FolderOpener = std::function<void(const std::string& file)>;

  // Its texts are in `language`.
  explicit MainDlg(HINSTANCE instance, Language language = Language::kChinese);
  ~MainDlg() override;
  MainDlg(const MainDlg&) = delete;
  MainDlg& operator=(const MainDlg&) = delete;

  // Creates the dialog, runs its messages until it is closed, and returns
  // once the scan worker (if any) has finished its log. Call once, on the
  // thread that is to own the window.
  int Run();

  // Puts `folder` into 扫描路径 in place of the Windows folder and starts
  // its scan as soon as the window runs. Call before Run().
  void ScanAtStart(std::string folder) { startFolder_ = std::move(folder); }
  // Says `refusal` (why the command line was not followed) once the window shows.
  void RefuseAtStart(std::string refusal) { startRefusal_ = std::move(refusal); }

  // The window; null before Run() has created it and after it ended.
  HWND Window() const { return window_.load(); }
  bool WorkerRunning() const { return scan_.WorkerRunning(); }
  std::shared_ptr<ScanSession> Session() const { return scan_.Session(); }
  // The rows the result list shows, as the window has them. Window thread only.
  const FindingList& ShownFindings() { return scan_.Shown(); }
  // Runs `step` on the window's thread and waits for it (for another
  // thread that drives the window, as the tests do).
  void Exclusive(const std::function<void()>& step);
  // Puts another way of showing a file's folder in place of the shell's
  // (tests record the path instead).
  void SetFolderOpener(FolderOpener opener) { openFolder_ = std::move(opener); }

  // The result list's context menu for the selected rows, or for the row
  // under the pointer alone when that one is not selected (-1: no row
  // there): for member rows a line per archive saying it moves whole, then
  // 打开所在文件夹 (a member's archive selected), 复制路径, 标记为安全,
  // 全部勾选, 全部取消, 隔离区... Window thread only.
  ListMenu ListContextMenu(int rowUnderPointer);
  // Carries out `command` (a ListCommand) of `menu`. Window thread only.
  void OnListMenuCommand(const ListMenu& menu, UINT command);

  // Dialog
  void SetText(int id, std::string_view text) override;
  std::string GetText(int id) override;
  void Enable(int id, bool on) override;
  void ShowMessage(std::string_view text, MessageStyle style) override;
  void Wake() override;
  void Pace(PaceStep step) override;
  Language TextLanguage() const override { return language_; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnCommand(int id);
  void OnStartScan();
  void OnChooseFolder();
  void OnQuarantine();
  void OnHelp();
  // Ctrl+Shift+Q, the row menu and the system menu: the 隔离区 dialog, modal.
  void OnQuarantineView();
  void OnPaintMinimised();
  // Moves the controls to follow the window's size: the list takes the room.
  void OnSize();
  // WM_CONTEXTMENU over the list: `at` is the pointer's screen position, or
  // (-1, -1) when the keyboard asked for the menu.
  void OnListContextMenu(LPARAM at);
  // Every way of ending the dialog (退出, Esc, the close box) comes here.
  void OnClose();
  // Stops a running scan or quarantine and waits for the worker to finish
  // (it never needs the window).
  void StopAndWaitForWorker();
  bool IsEnabled(int id) const;
  // Shows the waiting warnings one after another, each owned by the window.
  void ShowNotices();

  HINSTANCE instance_;
  const Language language_;
  std::atomic<HWND> window_{nullptr};
  DWORD windowThread_ = 0;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HFONT font_ = nullptr;
  ResultList list_;
  // Each static's text as given: a path read back must be exactly what was set.
  std::map<int, std::string> texts_;
  FolderOpener openFolder_;
  std::string startFolder_;  // scanned at once when not empty
  std::string startRefusal_;
  bool closing_ = false;
  // Warnings waiting to be shown, one box after another.
  std::deque<std::wstring> notices_;
  bool noticeOpen_ = false;
  bool ended_ = false;
  // Last, so it goes first: by then the worker has finished.
  ScanControl scan_{*this};
};

}  // namespace drevlin::winui
