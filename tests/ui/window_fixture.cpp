/*
 * Lets a test run the main window unattended: files to scan are written to a temporary folder, the
 * folder picker answers from a script, and message boxes are closed from a timer. What the picker
 * and the boxes were asked is kept for the test to check afterwards.
 */
#include "window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "support/pe_image_builder.h"
#include "ui/main_dlg.h"

namespace drevlin::testing {

bool FakePicker::Browse(QWidget* owner, const QString& title) {
  ++shared_.calls;
  shared_.owner = owner;
  shared_.title = title;
  // Noted before chosenPath_ changes, so it tells where this call opens; a cancel leaves
  // chosenPath_ as it was.
  shared_.startFolders.push_back(StartFolder());
  if (!shared_.answer) return false;
  chosenPath_ = *shared_.answer;
  return true;
}

MessageCatcher::MessageCatcher() {
  connect(&timer_, &QTimer::timeout, this, &MessageCatcher::Poll);
  timer_.start(10);
}

void MessageCatcher::Poll() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (!box || !box->isVisible()) continue;
    bool known = false;
    for (const auto& handled : handled_) known = known || handled == box;
    if (known) continue;
    // The QPointer turns null when its box is destroyed, so a later box at the same address still
    // counts as new.
    handled_.emplace_back(box);
    seen_.push_back({box->text(), box->windowTitle(), box->icon(), box->parentWidget(), box->isModal(),
                     box->frameGeometry().height(), box->screen()->availableGeometry().height()});
    // A box without a Yes button is accepted even after AnswerYes().
    if (QAbstractButton* yes = box->button(QMessageBox::Yes); yes != nullptr && yes_) {
      yes->click();
    } else {
      box->accept();
    }
  }
}

void BuildScanTree(ScanTree& tree, int cleanFiles) {
  const auto dropper = PeImageBuilder::Dropper().Build();
  const auto typical = PeImageBuilder::Typical().Build();
  tree.dropperFiles.push_back(tree.folder.Write("setup.exe", dropper));
  tree.dropperFiles.push_back(tree.folder.Write("tools/更新.exe", dropper));
  tree.typicalFiles.push_back(tree.folder.Write("tools/viewer.exe", typical));
  tree.typicalFiles.push_back(tree.folder.Write("games/deep/launcher.exe", typical));
  tree.fileCount = 4;
  for (int i = 0; i < cleanFiles; ++i) {
    // Numbers keep names unique: three files give games/readme0.txt, docs/note1.txt and
    // games/readme2.txt, and a fileCount of 7.
    tree.folder.Write((i % 2 ? "docs/note" : "games/readme") + std::to_string(i) + ".txt", "plain text, not an image");
    ++tree.fileCount;
  }
}

bool WaitForWorker(CMainDlg& dialog, int timeoutMs) {
  // False means the time ran out; with no worker running it returns true at once.
  return QTest::qWaitFor([&] { return !dialog.WorkerRunning(); }, timeoutMs);
}

QString ShownText(CMainDlg& dialog, int id) {
  QWidget* control = dialog.Control(id);
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  return {};
}

}  // namespace drevlin::testing
