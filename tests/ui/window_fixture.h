#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "ui/folder_picker.h"

namespace drevlin {
class CMainDlg;
}

namespace drevlin::testing {

// Stands in for the system's folder dialog: answers with a scripted path, or
// cancels when there is none, and records how it was asked.
class FakePicker : public CFolderPicker {
 public:
  struct Shared {
    Shared() = default;
    explicit Shared(std::optional<std::string> path) : answer(std::move(path)) {}

    std::optional<std::string> answer;
    int calls = 0;
    QWidget* owner = nullptr;
    QString title;
    std::vector<std::string> startFolders;  // where each Browse was to open
  };

  explicit FakePicker(Shared& shared) : shared_(shared) {}
  bool Browse(QWidget* owner, const QString& title) override;

 private:
  Shared& shared_;
};

// Closes every message box as soon as it shows, and records what it showed.
// Modal boxes run their own event loop, so a timer finds them there. A
// question is answered No, or Yes once AnswerYes() was called.
class MessageCatcher : public QObject {
 public:
  struct Seen {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    QWidget* parent;
    bool modal;
    int height;        // the box's frame, as shown
    int screenHeight;  // the work area of the screen it is on
  };

  MessageCatcher();
  const std::vector<Seen>& Messages() const { return seen_; }
  void AnswerYes() { yes_ = true; }

 private:
  void Poll();

  bool yes_ = false;

  QTimer timer_;
  std::vector<Seen> seen_;
  std::vector<QPointer<QMessageBox>> handled_;
};

// A tree to scan, with files that are listed at known percentages.
struct ScanTree {
  TempFolder folder;
  std::vector<std::filesystem::path> dropperFiles;  // listed at 28 %
  std::vector<std::filesystem::path> typicalFiles;  // listed at 5 %
  int fileCount = 0;
};

// Two images at 28 %, two at 5 %, and `cleanFiles` files that are not PE
// images, spread over subfolders.
void BuildScanTree(ScanTree& tree, int cleanFiles = 3);

// Waits, running the window's events, until the dialog's worker is done.
bool WaitForWorker(CMainDlg& dialog, int timeoutMs = 30000);

// A control's text as the window shows it.
QString ShownText(CMainDlg& dialog, int id);

}  // namespace drevlin::testing
