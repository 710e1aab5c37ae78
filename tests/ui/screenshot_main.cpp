// Scans a generated tree in the real window, at the size it opens at, then
// grabs the window into the PNG named by the first argument and, after
// quarantining the ticked rows, the 隔离区 dialog into the second, in the
// language the third names (zh, the default, or en). Run under an X server
// by scripts/screenshot.sh.
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QTreeWidget>
#include <QHelpEvent>
#include <QPainter>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <filesystem>

#include "dialog/control_ids.h"
#include "support/pe_image_builder.h"
#include "ui/dialog_layout.h"
#include "ui/main_dlg.h"
#include "text/language.h"
#include "ui/qt_translations.h"
#include "ui/quarantine_dlg.h"
#include "window_fixture.h"

int main(int argc, char** argv) {
  const auto language = argc == 4 ? drevlin::LanguageOfOption(argv[3]) : drevlin::Language::kChinese;
  if ((argc != 3 && argc != 4) || !language) {
    std::fprintf(stderr, "usage: ui_screenshot WINDOW.png QUARANTINE.png [zh|en]\n");
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setFont(drevlin::DialogFont());
  // Qt's own texts follow the window's, as in the program.
  const auto qtTexts = *language == drevlin::Language::kChinese ? drevlin::LoadQtChineseTranslations() : nullptr;
  if (qtTexts) QApplication::installTranslator(qtTexts.get());

  drevlin::testing::ScanTree tree;
  drevlin::testing::BuildScanTree(tree, 12);
  // One finding that names its maker, to fill the company column: a hidden,
  // read-only image is listed even with version information.
  const auto named = tree.folder.Write("installer/.更新程序.exe", drevlin::testing::PeImageBuilder::Dropper()
                                                                 .VersionInfo(0x0804, 0x04B0, u"Contoso 软件有限公司")
                                                                 .Build());
  std::filesystem::permissions(named, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  // A path too long for its column: the list leaves out its middle.
  tree.folder.Write("downloads/plugins/third-party/installer-support/x86-unicode/Banner.dll",
                    drevlin::testing::PeImageBuilder::Dropper().Build());
  drevlin::CMainDlg dialog(*language);
  drevlin::testing::FakePicker::Shared picker{tree.folder.Path().string()};
  dialog.SetFolderPicker(std::make_unique<drevlin::testing::FakePicker>(picker));
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog)) return 1;
  // At the size it opens at: the columns fit the list as a user first sees it.
  QTest::qWait(200);
  dialog.OnChooseFolder();
  dialog.OnStartScan();
  if (!drevlin::testing::WaitForWorker(dialog)) return 1;
  // Tick one row and select another, as a user about to quarantine would.
  auto* view = static_cast<QTreeView*>(dialog.Control(drevlin::IDC_RESULT_LIST));
  view->model()->setData(view->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
  view->setCurrentIndex(view->model()->index(1, 0));
  // Hover the selected row: its tooltip names the rules that fired.
  // The pointer goes there first, or the tooltip hides again as soon as it
  // notices the pointer is elsewhere.
  const QPoint at = view->visualRect(view->model()->index(1, 1)).center();
  const QPoint globalAt = view->viewport()->mapToGlobal(at);
  QCursor::setPos(globalAt);
  QWidget* tip = nullptr;
  for (int attempt = 0; attempt < 20 && !tip; ++attempt) {
    QHelpEvent hover(QEvent::ToolTip, at, globalAt);
    QApplication::sendEvent(view->viewport(), &hover);
    QTest::qWait(100);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top != &dialog && top->isVisible() && top->inherits("QTipLabel")) tip = top;
    }
  }

  for (int id : dialog.WidenedControls()) std::printf("widened: control %d\n", id);
  // The tooltip is a window of its own: the picture sets it beside the
  // dialog where the screen shows it, on a transparent ground.
  QRect area = dialog.geometry();
  if (tip) area = area.united(tip->geometry());
  QPixmap shot(area.size());
  shot.fill(Qt::transparent);
  {
    QPainter painter(&shot);
    painter.drawPixmap(dialog.geometry().topLeft() - area.topLeft(), dialog.grab());
    if (tip) painter.drawPixmap(tip->geometry().topLeft() - area.topLeft(), tip->grab());
  }
  if (!tip || !shot.save(QString::fromLocal8Bit(argv[1]))) return 1;
  std::printf("font: %s, window %dx%d\n", qPrintable(QFontInfo(dialog.font()).family()), dialog.width(),
              dialog.height());

  // The ticked rows go to the quarantine (a scratch home), and the 隔离区
  // dialog lists them.
  drevlin::testing::TempFolder home;
  qputenv("HOME", QFile::encodeName(QString::fromStdString(home.Path().string())));
  view->model()->setData(view->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
  dialog.OnQuarantine();
  drevlin::CFolderPicker noPicker;
  drevlin::QuarantineDlg held(&dialog, *language, noPicker, [](const std::string&) {});
  held.show();
  if (!QTest::qWaitForWindowExposed(&held)) return 1;
  // The quarantine and the listing run on workers: wait for the row.
  for (int i = 0; i < 200 && held.List()->topLevelItemCount() == 0; ++i) QTest::qWait(50);
  if (held.List()->topLevelItemCount() == 0) return 1;
  held.List()->topLevelItem(0)->setSelected(true);
  QTest::qWait(300);
  return held.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
