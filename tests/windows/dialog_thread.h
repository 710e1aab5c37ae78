#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <thread>

#include "winui/main_dlg.h"

namespace drevlin::testing {

// The real dialog, run on a thread of its own as the program runs it, for a
// test (another thread) to drive with messages.
class DialogThread {
 public:
  // The dialog shows its texts in `language`.
  explicit DialogThread(Language language = Language::kChinese);
  // Closes the dialog if it is still open and waits for its thread.
  ~DialogThread();

  winui::MainDlg& Dialog() { return *dialog_; }
  HWND Window() const { return window_; }
  HWND Control(int id) const { return ::GetDlgItem(window_, id); }
  // Clicks a button as the user would (BM_CLICK) and returns when its handler has.
  void Click(int id) const { ::SendMessageW(Control(id), BM_CLICK, 0, 0); }
  bool Enabled(int id) const { return ::IsWindowEnabled(Control(id)) != 0; }
  std::wstring Text(int id) const;
  // The list's rows and one cell, through the list view's own messages.
  int Rows() const;
  std::wstring Cell(int row, int column) const;
  bool WaitForWorker(int timeoutMs = 20000);
  // Waits for the dialog's thread to end (Run returned); false on timeout.
  bool WaitForEnd(int timeoutMs = 20000);

 private:
  std::unique_ptr<winui::MainDlg> dialog_;
  HWND window_ = nullptr;
  HANDLE ended_ = nullptr;
  std::thread thread_;
};

}  // namespace drevlin::testing
