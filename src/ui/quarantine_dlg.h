#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dialog/held_control.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace drevlin {

class CFolderPicker;
class WindowWake;

// The 隔离区 dialog: draws what HeldControl decides. It lists what the
// quarantine holds (stored name, local time, percent, original path;
// highest percent or newest first), marks the rows whose file is gone and
// says the listing's notes under the list, gives the selected files back
// to where they came from or into a chosen folder, marks them safe and
// gives them back, deletes them for good or drops the records of gone files
// (each after asking), and opens the quarantine folder. Reads, restores and deletes run off the window's thread: while
// another Drevlin holds the quarantine the dialog says so and stays
// responsive, and closing it ends the wait with nothing done.
class QuarantineDlg : public QDialog, private HeldSurface {
 public:
  // `picker` chooses the folder for 恢复到...; `openFolder` shows a folder
  // in the file manager.
  // Its texts are in `language`, the window's.
  QuarantineDlg(QWidget* parent, Language language, CFolderPicker& picker,
                std::function<void(const std::string&)> openFolder);

  ~QuarantineDlg() override;

  // Reads the quarantine anew; the list follows once it is read. Called too
  // when a quarantine of the window has ended.
  void Refresh();
  // Restores the selected files: to their original paths, or into a folder
  // the user chooses first; a box says how it went once it is done.
  void OnRestore(bool chooseFolder);
  // 标记为安全 of the selected files, after asking: marked, then restored.
  void OnMarkSafe();
  // 永久删除 and 移除记录 on the selected rows, after asking.
  void OnDelete();
  void OnDropGone();
  // True while a read, restore or delete is under way.
  bool Busy() const { return control_ && control_->Busy(); }

  QTreeWidget* List() const { return list_; }
  QComboBox* Order() const { return order_; }
  QLabel* Summary() const { return summary_; }
  QLabel* Notes() const { return notes_; }

 private:
  // HeldSurface
  void SetSummary(std::string_view text) override;
  void SetNotes(std::string_view line, std::string_view whole) override;
  void ShowRows(std::span<const HeldRow> rows) override;
  void EnableCommands(const HeldCommands& on) override;
  bool Confirm(std::string_view text) override;
  void ShowMessage(std::string_view text, bool warning) override;
  Language TextLanguage() const override { return language_; }

  std::vector<int> SelectedRows() const;
  // Keeps the dialog within the screen it is on.
  void FitScreen();

  const Language language_;
  CFolderPicker& picker_;
  std::function<void(const std::string&)> openFolder_;
  QTreeWidget* list_ = nullptr;
  QComboBox* order_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* notes_ = nullptr;
  QPushButton* restore_ = nullptr;
  QPushButton* restoreTo_ = nullptr;
  QPushButton* markSafe_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* drop_ = nullptr;
  QPushButton* open_ = nullptr;
  WindowWake* wake_ = nullptr;
  // Last, so that it stops and joins its thread before the rest goes.
  std::unique_ptr<HeldControl> control_;
};

}  // namespace drevlin
