#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog/held_work.h"
#include "scan/quarantine_manifest.h"

namespace drevlin::winui {

// The 隔离区 dialog (IDD_QUARANTINE): lists what the quarantine holds (stored
// name, when, percent, original path; highest percent or newest first),
// gives the selected files back to where they came from or into a folder
// the user chooses, and opens the quarantine folder. Restores go through the
// same checks as drevlin-scan --restore; a box says what came back and why
// the rest did not. Reads and restores run off the dialog's thread: while
// another Drevlin holds the quarantine the dialog says so and stays
// responsive, and closing it ends the wait with nothing restored.
class QuarantineDlg {
 public:
  // `openFolder` shows a folder in the file manager.
  QuarantineDlg(HINSTANCE instance, std::function<void(const std::string&)> openFolder);
  QuarantineDlg(const QuarantineDlg&) = delete;
  QuarantineDlg& operator=(const QuarantineDlg&) = delete;

  // Runs the dialog modally, owned by `owner`, until it is closed.
  void Run(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void Refresh();
  void OnWake();
  void ShowHeld();
  void OnRestore(bool chooseFolder);
  void UpdateButtons();
  void OnSize();

  HINSTANCE instance_;
  std::function<void(const std::string&)> openFolder_;
  HWND window_ = nullptr;
  std::string folder_;
  // The records last read, in the order they were taken.
  std::vector<QuarantineRecord> held_;
  // A restore whose box waits for the listing that follows it.
  std::optional<RestoreRun> restored_;
  // The reads and restores: made when the dialog opens, stopped and joined
  // when its window goes, so that nothing is posted to a window that is gone.
  std::unique_ptr<HeldWork> work_;
  // The records shown, row by row: the stored names' exact bytes.
  std::vector<QuarantineRecord> shown_;
  // The client size and the controls' places when it opened, for growing.
  SIZE openedClient_{};
  std::vector<std::pair<int, RECT>> openedPlaces_;
};

}  // namespace drevlin::winui
