// Drives the real dialog: layout, handlers, scans, quarantine and closing.
#include <pwd.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <thread>

#include "dialog/columns.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/finding_texts.h"
#include "platform/gbk_text.h"
#include "qtest_main.h"
#include "scan/scan_log.h"
#include "ui/control_names.h"
#include "ui/dialog_layout.h"
#include "ui/eliding_label.h"
#include "ui/qt_translations.h"
#include "ui/main_dlg.h"
#include "window_fixture.h"

namespace drevlin::testing {
namespace {

namespace fs = std::filesystem;

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

bool IsEnabled(CMainDlg& dialog, int id) { return dialog.Control(id)->isEnabled(); }

void Click(CMainDlg& dialog, int id) { QTest::mouseClick(dialog.Control(id), Qt::LeftButton); }

// Start, Stop and Quarantine as a text such as "SxQ" (x: disabled).
QString ButtonStates(CMainDlg& dialog) {
  QString states;
  states += IsEnabled(dialog, IDC_BTN_START) ? 'S' : 'x';
  states += IsEnabled(dialog, IDC_BTN_STOP) ? 'T' : 'x';
  states += IsEnabled(dialog, IDC_BTN_QUARANTINE) ? 'Q' : 'x';
  return states;
}

// The path of a row of the shown scan's findings.
std::string PathAt(CMainDlg& dialog, int row) { return dialog.Session()->Findings().At(row).path; }

}  // namespace

class MainDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    home_ = std::make_unique<TempFolder>();
    qputenv("HOME", QFile::encodeName(QString::fromStdString(home_->Path().string())));
  }
  void cleanup() { home_.reset(); }

  void templateLayout() {
    CMainDlg dialog;
    const DialogUnits units = DialogUnits::Of(dialog.font());
    QCOMPARE(dialog.size(), units.Map(kDialogWidthDu, kDialogHeightDu));
    QVERIFY(dialog.minimumSize() == dialog.maximumSize());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Drevlin            "));
    // The font must hold simplified Chinese, whichever face stood in.
    QVERIFY(QFontMetrics(dialog.font()).inFont(QChar(0x626B)));  // 扫
    QCOMPARE(QFontInfo(dialog.font()).pointSize(), 9);

    for (const ControlTemplate& control : kDialogControls) {
      QWidget* widget = dialog.Control(control.id);
      QVERIFY2(widget, ControlNameOf(control.id).data());
      QCOMPARE(widget->objectName(), Q(ControlNameOf(control.id)));
      QCOMPARE(dialog.findChild<QWidget*>(widget->objectName()), widget);
      const QRect place = units.Map(control);
      const QRect actual = widget->geometry();
      QCOMPARE(actual.topLeft(), place.topLeft());
      QCOMPARE(actual.height(), place.height());
      QVERIFY(actual.width() >= place.width());
      // Wider only where the text needs it.
      const int needed = RequiredTextWidth(*widget, control.kind);
      QVERIFY2(needed <= actual.width(), ControlNameOf(control.id).data());
      if (actual.width() > place.width()) QCOMPARE(actual.width(), needed);
      if (control.kind != ControlKind::kListView && control.id != IDC_SCAN_PATH) {
        QCOMPARE(ShownText(dialog, control.id), Q(control.initialText));
      }
    }
    QVERIFY(static_cast<QPushButton*>(dialog.Control(IDC_BTN_START))->isDefault());

    // Tab stops follow the template's order.
    const std::vector<int> expected = {IDC_BTN_START, IDC_BTN_EXIT, IDC_BTN_STOP, IDC_BTN_CHOOSE, IDC_RESULT_LIST,
                                       IDC_BTN_QUARANTINE};
    std::vector<int> order;
    QWidget* widget = dialog.Control(IDC_BTN_START);
    do {
      for (const ControlTemplate& control : kDialogControls) {
        if (dialog.Control(control.id) == widget && (widget->focusPolicy() & Qt::TabFocus)) order.push_back(control.id);
      }
      widget = widget->nextInFocusChain();
    } while (widget != dialog.Control(IDC_BTN_START));
    QCOMPARE(order, expected);

    // The result list: four headings and widths, ticks in column 0, rows in
    // the list's own order.
    auto* view = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST));
    QCOMPARE(view->model()->columnCount(), kColumnCount);
    for (int column = 0; column < kColumnCount; ++column) {
      QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), Q(kResultColumns[column].heading));
      // The last column starts at its width and fills what is left.
      if (column + 1 < kColumnCount) {
        QCOMPARE(view->header()->sectionSize(column), kResultColumns[column].widthPixels);
      } else {
        QVERIFY(view->header()->sectionSize(column) >= kResultColumns[column].widthPixels);
        QVERIFY(view->header()->stretchLastSection());
      }
    }
    QVERIFY(!view->isSortingEnabled());
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);

    const auto sizes = dialog.windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(32, 32)));
    QVERIFY(sizes.contains(QSize(16, 16)));
  }

  void initialState() {
    CMainDlg dialog;
    QCOMPARE(ButtonStates(dialog), QStringLiteral("Sxx"));
    QVERIFY(IsEnabled(dialog, IDC_BTN_CHOOSE));
    QCOMPARE(dialog.GetText(IDC_SCAN_PATH), home_->Path().string());
    QCOMPARE(ShownText(dialog, IDC_SCAN_PATH), QString::fromStdString(home_->Path().string()));
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string());
  }

  // Without HOME the folder comes from the password entry, as the
  // quarantine's does, never "/".
  void homeFromThePasswordEntryWhenHomeIsUnset() {
    const QByteArray saved = qgetenv("HOME");
    for (const char* value : std::initializer_list<const char*>{"", nullptr}) {
      if (value) qputenv("HOME", value); else qunsetenv("HOME");
      CMainDlg dialog;
      const struct passwd* entry = ::getpwuid(::getuid());
      QVERIFY(entry && entry->pw_dir);
      QCOMPARE(dialog.GetText(IDC_SCAN_PATH), std::string(entry->pw_dir));
    }
    qputenv("HOME", saved);
  }

  // Enter starts a scan while 开始扫描 is enabled and does nothing otherwise;
  // neither Enter nor Space ever reaches 退出 or 选择 by the focus moving.
  void enterAndSpaceDuringAndAfterAScan() {
    ScanTree tree;
    BuildScanTree(tree, 60);
    CMainDlg dialog;
    MessageCatcher catcher;
    FakePicker::Shared picker{tree.folder.Path().string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.OnChooseFolder();
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(dialog.WorkerRunning());
    // Start is disabled now; the focus must not have moved to 退出.
    QVERIFY(QApplication::focusWidget() != dialog.Control(IDC_BTN_EXIT));
    QVERIFY(QApplication::focusWidget() != dialog.Control(IDC_BTN_CHOOSE));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) {
      QTest::keyClick(QApplication::focusWidget(), key);
    }
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.WorkerRunning());
    QCOMPARE(ButtonStates(dialog), QStringLiteral("xTx"));
    QCOMPARE(picker.calls, 1);

    // After Stop, Enter does not open the picker: it starts the next scan.
    Click(dialog, IDC_BTN_STOP);
    QVERIFY(WaitForWorker(dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(dialog.WorkerRunning());
    QCOMPARE(picker.calls, 1);
    QVERIFY(WaitForWorker(dialog, 60000));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(kTextScanDone));
    QCOMPARE(QString::fromStdString(dialog.GetText(IDC_SCANNED_COUNT)), QString::number(tree.fileCount + 1));

    // After a scan that ended by itself, Enter starts a new one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(dialog.WorkerRunning());
    QVERIFY(WaitForWorker(dialog, 60000));
    QVERIFY(catcher.Messages().empty());
  }

  void fieldsKeepBytesAndShowPlainText() {
    CMainDlg dialog;
    // Not valid UTF-8: the screen shows a stand-in, reading back gives the bytes.
    const std::string bytes = "/tmp/caf\xe9/<b>bold</b>";
    dialog.SetText(IDC_CURRENT_FILE, bytes);
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), bytes);
    auto* label = static_cast<QLabel*>(dialog.Control(IDC_CURRENT_FILE));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->text().contains(QStringLiteral("<b>bold</b>")));
    // Unknown identifiers are ignored.
    dialog.SetText(4242, "x");
    QCOMPARE(dialog.GetText(4242), std::string());
  }

  void workerThreadCallsRunOnWindowThread() {
    CMainDlg dialog;
    dialog.show();
    bool onWindowThread = false;
    std::string read;
    std::thread worker([&] {
      dialog.SetText(IDC_SCANNED_COUNT, "17");
      dialog.Enable(IDC_BTN_CHOOSE, false);
      read = dialog.GetText(IDC_SCANNED_COUNT);
      dialog.Exclusive([&] { onWindowThread = QThread::currentThread() == dialog.thread(); });
    });
    QVERIFY(QTest::qWaitFor([&] { return onWindowThread; }, 5000));
    worker.join();
    QCOMPARE(read, std::string("17"));
    QCOMPARE(ShownText(dialog, IDC_SCANNED_COUNT), QStringLiteral("17"));
    QVERIFY(!IsEnabled(dialog, IDC_BTN_CHOOSE));
  }

  void messageBoxes() {
    MessageCatcher catcher;
    CMainDlg dialog;
    dialog.show();

    // From the worker, unowned: the worker does not wait for the user.
    std::atomic<bool> returned = false;
    std::thread worker([&] {
      dialog.ShowMessage(kTextNoFolder, MessageStyle::kUnownedExclamation);
      returned = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    worker.join();
    QVERIFY(QTest::qWaitFor([&] { return catcher.Messages().size() == 1; }, 5000));
    const auto& unowned = catcher.Messages()[0];
    QCOMPARE(unowned.text, Q(kTextNoFolder));
    QCOMPARE(unowned.icon, QMessageBox::Warning);
    QCOMPARE(unowned.parent, nullptr);
    QVERIFY(!unowned.modal);

    // F1: a short help box, owned by the dialog.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F1);
    QVERIFY(QTest::qWaitFor([&] { return catcher.Messages().size() == 2; }, 5000));
    QCOMPARE(catcher.Messages()[1].parent, &dialog);
    QVERIFY(catcher.Messages()[1].text.contains(QStringLiteral("tolbrin.log")));
  }

  void chooseFolder() {
    CMainDlg dialog;
    FakePicker::Shared picker;
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    const std::string home = dialog.GetText(IDC_SCAN_PATH);

    // Cancel keeps the field; a confirmed folder replaces it; a confirmed item
    // without a path empties it.
    struct Case {
      std::optional<std::string> answer;
      std::string field;
    };
    const Case cases[] = {{std::nullopt, home}, {"/srv/data", "/srv/data"}, {std::nullopt, "/srv/data"}, {"", ""}};
    for (const Case& c : cases) {
      picker.answer = c.answer;
      Click(dialog, IDC_BTN_CHOOSE);
      QCOMPARE(dialog.GetText(IDC_SCAN_PATH), c.field);
      QCOMPARE(ShownText(dialog, IDC_SCAN_PATH), QString::fromStdString(c.field));
    }
    QCOMPARE(picker.calls, 4);
    QCOMPARE(picker.owner, &dialog);
    QCOMPARE(picker.title, Q(kTextPickerTitle));
    // The chooser opens at the folder the field names.
    QCOMPARE(picker.startFolders, (std::vector<std::string>{home, home, "/srv/data", "/srv/data"}));
  }

  // Qt's own texts are Chinese too: a message box's button reads 确定.
  void qtTextsInChinese() {
    const auto translator = LoadQtChineseTranslations();
    QVERIFY2(translator, "qt6-translations-l10n is installed by scripts/setup.sh");
    QApplication::installTranslator(translator.get());
    QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("x"), QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QApplication::removeTranslator(translator.get());
  }

  // Long paths keep their start and their file name: the middle is left out
  // in the list and the status line, and the tooltip has them whole.
  void longPathsAreElidedInTheMiddle() {
    CMainDlg dialog;
    dialog.show();
    const std::string path = "/srv/" + std::string(300, 'd') + "/x86-unicode/Banner.dll";
    dialog.SetText(IDC_CURRENT_FILE, path);
    auto* status = static_cast<ElidingLabel*>(dialog.Control(IDC_CURRENT_FILE));
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), path);
    const QString shown = status->ShownText();
    QVERIFY2(shown.startsWith(QStringLiteral("/srv/")) && shown.endsWith(QStringLiteral("Banner.dll")) &&
                 shown.contains(QChar(0x2026)),
             qPrintable(shown));
    QCOMPARE(static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->textElideMode(), Qt::ElideMiddle);
  }

  // Space with several rows selected ticks (or unticks) them all; the
  // context menu copies paths, opens the folder and ticks all or none.
  void workingWithManyRows() {
    ScanTree tree;
    BuildScanTree(tree, 0);
    CMainDlg dialog;
    FakePicker::Shared picker{tree.folder.Path().string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    std::vector<std::string> opened;
    dialog.SetFolderOpener([&](const std::string& folder) { opened.push_back(folder); });
    dialog.show();
    Click(dialog, IDC_BTN_CHOOSE);
    Click(dialog, IDC_BTN_START);
    QVERIFY(WaitForWorker(dialog));

    auto* view = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST));
    const FindingList& list = dialog.Session()->Findings();
    QCOMPARE(list.Count(), 4);
    view->setFocus();
    view->selectionModel()->select(view->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->setCurrentIndex(view->model()->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(view, Qt::Key_Space);
    QVERIFY(!list.IsTicked(0) && list.IsTicked(1) && list.IsTicked(2) && !list.IsTicked(3));
    QTest::keyClick(view, Qt::Key_Space);
    QVERIFY(!list.IsTicked(1) && !list.IsTicked(2));

    const auto trigger = [&](int row, const QString& text) {
      std::unique_ptr<QMenu> menu(dialog.ListContextMenu(row));
      for (QAction* action : menu->actions()) {
        if (action->text() == text) {
          action->trigger();
          return;
        }
      }
      QFAIL(qPrintable(QStringLiteral("no action ") + text));
    };
    trigger(1, QStringLiteral("复制路径"));  // the selected rows, one per line
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromStdString(PathAt(dialog, 1) + "\n" + PathAt(dialog, 2)));
    trigger(3, QStringLiteral("复制路径"));  // a row outside the selection: that row
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(PathAt(dialog, 3)));
    trigger(3, QStringLiteral("打开所在文件夹"));
    QCOMPARE(opened, std::vector<std::string>{fs::path(PathAt(dialog, 3)).parent_path().string() + "/"});
    trigger(-1, QStringLiteral("全部勾选"));
    for (int row = 0; row < 4; ++row) QVERIFY(list.IsTicked(row));
    trigger(-1, QStringLiteral("全部取消"));
    for (int row = 0; row < 4; ++row) QVERIFY(!list.IsTicked(row));
  }

  void startWithEmptyField() {
    MessageCatcher catcher;
    CMainDlg dialog;
    FakePicker::Shared picker{std::string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog.show();
    Click(dialog, IDC_BTN_CHOOSE);
    Click(dialog, IDC_BTN_START);

    QCOMPARE(catcher.Messages().size(), size_t{1});
    const auto& message = catcher.Messages()[0];
    QCOMPARE(message.text, Q(kTextChooseFolderFirst));
    QCOMPARE(message.title, QCoreApplication::applicationName());
    QCOMPARE(message.icon, QMessageBox::NoIcon);
    QCOMPARE(message.parent, &dialog);
    QVERIFY(message.modal);
    // No scan started, and the buttons stay as a scan shows them until Stop.
    QVERIFY(!dialog.WorkerRunning());
    QCOMPARE(ButtonStates(dialog), QStringLiteral("xTx"));
    Click(dialog, IDC_BTN_STOP);
    QCOMPARE(ButtonStates(dialog), QStringLiteral("SxQ"));
  }

  void fullScan() {
    ScanTree tree;
    BuildScanTree(tree);
    CMainDlg dialog;
    FakePicker::Shared picker{tree.folder.Path().string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Enter right after the dialog opens starts a scan: Start is the default
    // button and has the focus.
    QCOMPARE(QApplication::focusWidget(), dialog.Control(IDC_BTN_START));
    dialog.OnChooseFolder();  // a click would move the focus, and Enter with it
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(dialog.WorkerRunning());
    QCOMPARE(ButtonStates(dialog), QStringLiteral("xTx"));
    QVERIFY(WaitForWorker(dialog));

    QCOMPARE(ButtonStates(dialog), QStringLiteral("SxQ"));
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(kTextScanDone));
    QCOMPARE(QString::fromStdString(dialog.GetText(IDC_SCANNED_COUNT)), QString::number(tree.fileCount));
    QCOMPARE(dialog.GetText(IDC_SUSPICIOUS_COUNT), std::string("4"));

    // The view shows the list's rows, highest percentage first.
    QAbstractItemModel* model = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->model();
    QCOMPARE(model->rowCount(), 4);
    const QStringList percents = {"28%", "28%", "5%", "5%"};
    for (int row = 0; row < 4; ++row) {
      QCOMPARE(model->index(row, kColumnPercent).data().toString(), percents[row]);
      QCOMPARE(model->index(row, kColumnPath).data().toString().toStdString(), PathAt(dialog, row));
    }
    QCOMPARE(model->index(0, kColumnLevel).data().toString(), QStringLiteral(" 中"));

    // The log is in the scanned folder.
    QVERIFY(fs::exists(tree.folder.Path() / std::string(kScanLogName)));
  }

  // Hovering a row shows the rules that fired for that row's file.
  void rowTooltipNamesTheRules() {
    ScanTree tree;
    BuildScanTree(tree, 0);
    CMainDlg dialog;
    FakePicker::Shared picker{tree.folder.Path().string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Click(dialog, IDC_BTN_CHOOSE);
    Click(dialog, IDC_BTN_START);
    QVERIFY(WaitForWorker(dialog));

    auto* view = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST));
    const auto hover = [&](int row) {
      const QPoint at = view->visualRect(view->model()->index(row, kColumnPercent)).center();
      QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
      QApplication::sendEvent(view->viewport(), &event);
    };
    const FindingList& list = dialog.Session()->Findings();
    const Finding& dropper = list.At(0);
    const Finding& typical = list.At(2);
    QCOMPARE(dropper.Percent(), 28);
    QCOMPARE(typical.Percent(), 5);

    hover(0);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), Q(RulesTooltip(dropper)));
    QVERIFY(QToolTip::text().contains(QStringLiteral("H11")));
    QVERIFY(QToolTip::text().contains(QStringLiteral("S10 [节 3]")));
    // Each row tells its own file's rules.
    hover(2);
    QTRY_COMPARE(QToolTip::text(), Q(RulesTooltip(typical)));
    QVERIFY(QToolTip::text().contains(QStringLiteral("S9 [节 1]")));
    QVERIFY(!QToolTip::text().contains(QStringLiteral("S10")));
  }

  // The window says when the log could not be written, and why.
  void logFailureIsReported() {
    ScanTree tree;
    BuildScanTree(tree, 0);
    fs::create_directory(tree.folder.Path() / std::string(kScanLogName));
    CMainDlg dialog;
    MessageCatcher catcher;
    FakePicker::Shared picker{tree.folder.Path().string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog.show();
    Click(dialog, IDC_BTN_CHOOSE);
    Click(dialog, IDC_BTN_START);
    QVERIFY(WaitForWorker(dialog));
    QTRY_COMPARE(catcher.Messages().size(), std::size_t{1});
    const auto& seen = catcher.Messages().front();
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.parent, &dialog);
    QVERIFY2(seen.text.contains(QString::fromStdString(tree.folder.Slash() + "tolbrin.log")), qPrintable(seen.text));
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(kTextScanDone));
  }

  void stopMidScanThenStartAgain() {
    ScanTree tree;
    BuildScanTree(tree, 150);
    CMainDlg dialog;
    FakePicker::Shared picker{tree.folder.Path().string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog.show();
    Click(dialog, IDC_BTN_CHOOSE);

    Click(dialog, IDC_BTN_START);
    QVERIFY(QTest::qWaitFor([&] { return std::atoi(dialog.GetText(IDC_SCANNED_COUNT).c_str()) >= 3; }, 10000));
    Click(dialog, IDC_BTN_STOP);
    // Stop does not wait for the worker.
    QCOMPARE(ButtonStates(dialog), QStringLiteral("SxQ"));
    QVERIFY(WaitForWorker(dialog));
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(kTextScanDone));
    const int scanned = std::atoi(dialog.GetText(IDC_SCANNED_COUNT).c_str());
    QVERIFY(scanned >= 3 && scanned < tree.fileCount);
    QVERIFY(fs::exists(tree.folder.Path() / std::string(kScanLogName)));

    // Start, Stop and Start again at once: the last start runs a whole scan
    // of its own, alone.
    Click(dialog, IDC_BTN_START);
    Click(dialog, IDC_BTN_STOP);
    Click(dialog, IDC_BTN_START);
    QCOMPARE(ButtonStates(dialog), QStringLiteral("xTx"));
    QVERIFY(WaitForWorker(dialog, 60000));
    QCOMPARE(ButtonStates(dialog), QStringLiteral("SxQ"));
    // The first scan's log is one more file to rate now.
    QCOMPARE(QString::fromStdString(dialog.GetText(IDC_SCANNED_COUNT)), QString::number(tree.fileCount + 1));
    QCOMPARE(dialog.GetText(IDC_SUSPICIOUS_COUNT), std::string("4"));
    QCOMPARE(dialog.Session()->Findings().Count(), 4);
    QCOMPARE(static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->model()->rowCount(), 4);
  }

  void quarantineTickedRows() {
    ScanTree tree;
    BuildScanTree(tree);
    CMainDlg dialog;
    FakePicker::Shared picker{tree.folder.Path().string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog.show();
    Click(dialog, IDC_BTN_CHOOSE);
    Click(dialog, IDC_BTN_START);
    QVERIFY(WaitForWorker(dialog));
    const std::string scanned = dialog.GetText(IDC_SCANNED_COUNT);

    // Tick the first 28 % row and the last 5 % row as the user would, through
    // the view's model.
    QAbstractItemModel* model = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->model();
    QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model->setData(model->index(3, 0), Qt::Checked, Qt::CheckStateRole));
    const FindingList& list = dialog.Session()->Findings();
    QVERIFY(list.IsTicked(0) && list.IsTicked(3));
    const std::string first = PathAt(dialog, 0);
    const std::string last = PathAt(dialog, 3);
    const std::string kept1 = PathAt(dialog, 1);
    const std::string kept2 = PathAt(dialog, 2);

    Click(dialog, IDC_BTN_QUARANTINE);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(PathAt(dialog, 0), kept1);
    QCOMPARE(PathAt(dialog, 1), kept2);
    const fs::path quarantine = home_->Path() / "Virus-Quarantine";
    for (const std::string& moved : {first, last}) {
      QVERIFY(!fs::exists(moved));
      QVERIFY(fs::exists(quarantine / fs::path(moved).filename()));
    }
    QVERIFY(fs::exists(kept1) && fs::exists(kept2));
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(kTextQuarantineDone));
    QCOMPARE(dialog.GetText(IDC_SCANNED_COUNT), scanned);
    QCOMPARE(dialog.GetText(IDC_SUSPICIOUS_COUNT), std::string("4"));
  }

  // Quarantine pressed the moment the buttons come back, while the worker
  // still writes its log: the log is one consistent snapshot, taken before
  // or after the move, and the moved rows are gone.
  void quarantineWhileTheWorkerWritesItsLog() {
    ScanTree tree;
    BuildScanTree(tree, 40);
    CMainDlg dialog;
    FakePicker::Shared picker{tree.folder.Path().string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog.show();
    Click(dialog, IDC_BTN_CHOOSE);
    Click(dialog, IDC_BTN_START);
    QVERIFY(QTest::qWaitFor([&] { return dialog.GetText(IDC_CURRENT_FILE) == kTextScanDone; }, 30000));
    QCOMPARE(ButtonStates(dialog), QStringLiteral("SxQ"));

    QAbstractItemModel* model = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->model();
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole));
    const std::string kept1 = PathAt(dialog, 1);
    const std::string kept2 = PathAt(dialog, 3);
    Click(dialog, IDC_BTN_QUARANTINE);
    QVERIFY(WaitForWorker(dialog));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(PathAt(dialog, 0), kept1);
    QCOMPARE(PathAt(dialog, 1), kept2);

    QFile log(QString::fromStdString((tree.folder.Path() / std::string(kScanLogName)).string()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    const int rows = static_cast<int>(bytes.count("%\r\n"));
    QVERIFY2(rows == 4 || rows == 2, bytes.constData());
    // The log is GBK, and some of the tree's names are Chinese.
    QVERIFY(bytes.contains(QByteArray::fromStdString(EncodeGbk(kept1 + "\t\t"))));
    QVERIFY(bytes.contains(QByteArray::fromStdString(EncodeGbk(kept2 + "\t\t"))));
  }

  // Every way of closing during a scan lets the worker finish its log first,
  // and nothing deadlocks on the worker's calls into the window.
  void closeDuringScan_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("close box") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("Exit button") << 2;
    QTest::newRow("destroyed unclosed") << 3;
  }
  void closeDuringScan() {
    QFETCH(int, how);
    ScanTree tree;
    BuildScanTree(tree, 150);
    auto dialog = std::make_unique<CMainDlg>();
    FakePicker::Shared picker{tree.folder.Path().string()};
    dialog->SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    Click(*dialog, IDC_BTN_CHOOSE);
    Click(*dialog, IDC_BTN_START);
    QVERIFY(QTest::qWaitFor([&] { return std::atoi(dialog->GetText(IDC_SCANNED_COUNT).c_str()) >= 2; }, 10000));

    switch (how) {
      case 0: dialog->close(); break;
      case 1: QTest::keyClick(dialog.get(), Qt::Key_Escape); break;
      case 2: Click(*dialog, IDC_BTN_EXIT); break;
      default: break;
    }
    if (how != 3) {
      QVERIFY(!dialog->WorkerRunning());
      QVERIFY(!dialog->isVisible());
      QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }
    dialog.reset();
    QVERIFY(fs::exists(tree.folder.Path() / std::string(kScanLogName)));
  }

 private:
  std::unique_ptr<TempFolder> home_;
};

}  // namespace drevlin::testing

#include "main_dlg_test.moc"

DREVLIN_QTEST_MAIN(drevlin::testing::MainDlgTest)
