#pragma once

#include <QString>
#include <string>

class QWidget;

namespace drevlin {

// Asks the user for a folder to scan. Browse is virtual so that tests can
// stand in for the system's dialog.
class CFolderPicker {
 public:
  CFolderPicker() = default;
  virtual ~CFolderPicker() = default;
  CFolderPicker(const CFolderPicker&) = delete;
  CFolderPicker& operator=(const CFolderPicker&) = delete;

  // Shows a folder dialog owned by `owner` with `title`; only folders can be
  // confirmed. True when the user confirmed one: its path is then
  // ChosenPath(), which is empty for an item that has no path. False on
  // cancel.
  virtual bool Browse(QWidget* owner, const QString& title);

  // The file system's bytes of the confirmed folder.
  const std::string& ChosenPath() const { return chosenPath_; }

  // Where the next Browse opens: the folder now chosen for scanning.
  void SetStartFolder(std::string folder) { startFolder_ = std::move(folder); }
  const std::string& StartFolder() const { return startFolder_; }

 protected:
  std::string chosenPath_;
  std::string startFolder_;
};

}  // namespace drevlin
