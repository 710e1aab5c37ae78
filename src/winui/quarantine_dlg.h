#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dialog/held_control.h"

namespace drevlin::winui {

// The 隔离区 dialog (IDD_QUARANTINE): draws what HeldControl decides. It
// lists what the quarantine holds (stored name, local time, percent,
// original path; highest percent or newest first), marks the rows whose
// file is gone and says the listing's notes under the list (all of them in
// a box when clicked), gives the selected files back to where they came
// from or into a folder the user chooses, marks them safe and gives them
// back, deletes them for good or drops the records of gone files (each
// after asking), and opens the quarantine folder. Reads, restores and
// deletes run off the dialog's thread: while another Drevlin holds the
// quarantine the dialog says so and stays responsive, and closing it ends
// the wait with nothing done. It never opens larger than the work area of
// its screen.
class QuarantineDlg : private HeldSurface {
 public:
  // `openFolder` shows a folder in the file manager.
  // Its texts are in `language`, the main window's.
  QuarantineDlg(HINSTANCE instance, Language language, std::function<void(const std::string&)> openFolder);
  QuarantineDlg(const QuarantineDlg&) = delete;
  QuarantineDlg& operator=(const QuarantineDlg&) = delete;

  // Runs the dialog modally, owned by `owner`, until it is closed.
  void Run(HWND owner);
  // Reads the quarantine anew while the dialog is open (a quarantine of the
  // window has ended); nothing otherwise.
  void Refresh();

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnRestore(bool chooseFolder);
  void OnSize();
  void FitWorkArea();
  std::vector<int> SelectedRows() const;

  // HeldSurface
  void SetSummary(std::string_view text) override;
  void SetNotes(std::string_view line, std::string_view whole) override;
  void ShowRows(std::span<const HeldRow> rows) override;
  void EnableCommands(const HeldCommands& on) override;
  bool Confirm(std::string_view text) override;
  void ShowMessage(std::string_view text, bool warning) override;
  Language TextLanguage() const override { return language_; }

  HINSTANCE instance_;
  const Language language_;
  std::function<void(const std::string&)> openFolder_;
  HWND window_ = nullptr;
  std::string notes_;  // every note, shown when the notes line is clicked
  // The client size and the controls' places when it opened, and the
  // smallest frame it may be sized to.
  SIZE openedClient_{};
  SIZE smallestFrame_{};
  std::vector<std::pair<int, RECT>> openedPlaces_;
  // Made when the dialog opens, stopped and joined when its window goes, so
  // that nothing is posted to a window that is gone.
  std::unique_ptr<HeldControl> control_;
};

}  // namespace drevlin::winui
