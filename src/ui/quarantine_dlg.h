#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog/held_work.h"
#include "scan/quarantine_manifest.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace drevlin {

class CFolderPicker;
class WindowWake;

// The 隔离区 dialog: lists what the quarantine holds (stored name, when,
// percent, original path; highest percent or newest first), gives the
// selected files back to where they came from or into a chosen folder, and
// opens the quarantine folder. Restores go through the same checks as
// drevlin-scan --restore, and a box says what came back and why the rest
// did not. Reads and restores run off the window's thread: while another
// Drevlin holds the quarantine the dialog says so and stays responsive,
// and closing it ends the wait with nothing restored.
class QuarantineDlg : public QDialog {
 public:
  // `picker` chooses the folder for 恢复到...; `openFolder` shows a folder
  // in the file manager.
  QuarantineDlg(QWidget* parent, CFolderPicker& picker, std::function<void(const std::string&)> openFolder);

  ~QuarantineDlg() override;

  // Reads the quarantine anew; the list follows once it is read.
  void Refresh();
  // Restores the selected files: to their original paths, or into a folder
  // the user chooses first; a box says how it went once it is done.
  void OnRestore(bool chooseFolder);
  // True while a read or a restore is under way.
  bool Busy() const { return work_ && work_->Busy(); }

  QTreeWidget* List() const { return list_; }
  QComboBox* Order() const { return order_; }
  QLabel* Summary() const { return summary_; }

 private:
  void OnWake();
  void ShowHeld();
  void UpdateButtons();

  CFolderPicker& picker_;
  std::function<void(const std::string&)> openFolder_;
  QTreeWidget* list_ = nullptr;
  QComboBox* order_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* restore_ = nullptr;
  QPushButton* restoreTo_ = nullptr;
  QPushButton* open_ = nullptr;
  WindowWake* wake_ = nullptr;
  std::string folder_;
  // The records last read, in the order they were taken.
  std::vector<QuarantineRecord> held_;
  // A restore whose box waits for the listing that follows it.
  std::optional<RestoreRun> restored_;
  // The records shown, row by row: the stored names' exact bytes.
  std::vector<QuarantineRecord> shown_;
  // Last, so that it stops and joins its thread before the rest goes.
  std::unique_ptr<HeldWork> work_;
};

}  // namespace drevlin
