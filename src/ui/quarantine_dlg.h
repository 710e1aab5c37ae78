#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "scan/quarantine_manifest.h"

class QComboBox;
class QLabel;
class QTreeWidget;

namespace drevlin {

class CFolderPicker;

// The 隔离区 dialog: lists what the quarantine holds (stored name, when,
// percent, original path; highest percent or newest first), gives the
// selected files back to where they came from or into a chosen folder, and
// opens the quarantine folder. Restores go through the same checks as
// drevlin-scan --restore, and a box says what came back and why the rest
// did not.
class QuarantineDlg : public QDialog {
 public:
  // `picker` chooses the folder for 恢复到...; `openFolder` shows a folder
  // in the file manager.
  QuarantineDlg(QWidget* parent, CFolderPicker& picker, std::function<void(const std::string&)> openFolder);

  // Reads the quarantine anew and lists it in the chosen order.
  void Refresh();
  // Restores the selected files: to their original paths, or into a folder
  // the user chooses first.
  void OnRestore(bool chooseFolder);

  QTreeWidget* List() const { return list_; }
  QComboBox* Order() const { return order_; }
  QLabel* Summary() const { return summary_; }

 private:
  CFolderPicker& picker_;
  std::function<void(const std::string&)> openFolder_;
  QTreeWidget* list_ = nullptr;
  QComboBox* order_ = nullptr;
  QLabel* summary_ = nullptr;
  std::string folder_;
  // The records shown, row by row: the stored names' exact bytes.
  std::vector<QuarantineRecord> shown_;
};

}  // namespace drevlin
