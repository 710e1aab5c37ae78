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
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QTreeView>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QWindow>
#include <chrono>
#include <functional>
#include <map>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "dialog/columns.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/finding_texts.h"
#include "dialog/held_work.h"
#include "dialog/quarantine_handler.h"
#include "platform/folder.h"
#include "platform/gbk_text.h"
#include "qtest_main.h"
#include "archive/archive_fixture.h"
#include "platform/sha256.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"
#include "scan/scan_log.h"
#include "ui/control_names.h"
#include "ui/dialog_layout.h"
#include "ui/eliding_label.h"
#include "ui/path_delegate.h"
#include "ui/qt_translations.h"
#include "ui/quarantine_dlg.h"
#include "dialog/quarantine_view.h"
#include "ui/main_dlg.h"
#include "window_fixture.h"

namespace drevlin::testing {
namespace {

namespace fs = std::filesystem;

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The message box on the screen, if any.
QMessageBox* VisibleBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box && box->isVisible()) return box;
  }
  return nullptr;
}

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
std::string PathAt(CMainDlg& dialog, int row) { return dialog.ShownFindings().At(row).path; }

int RowsShown(CMainDlg& dialog) { return static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->model()->rowCount(); }

// Shows `dialog`, scans the folder `picker` answers with, and waits for the
// worker to finish.
bool ShowAndScan(CMainDlg& dialog, FakePicker::Shared& picker) {
  dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog)) return false;
  dialog.OnChooseFolder();
  dialog.OnStartScan();
  return WaitForWorker(dialog);
}

}  // namespace

class MainDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    home_ = std::make_unique<TempFolder>();
    qputenv("HOME", QFile::encodeName(QString::fromStdString(home_->Path().string())));
    // The user's lists, read by every scan, are the test's own.
    config_ = std::make_unique<TempFolder>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QString::fromStdString(config_->Path().string())));
  }
  void cleanup() {
    home_.reset();
    config_.reset();
  }

  // In both languages: the English texts are longer, and a control widened
  // for its text must still draw over no other.
  void templateLayout_data() {
    QTest::addColumn<Language>("language");
    QTest::newRow("zh") << Language::kChinese;
    QTest::newRow("en") << Language::kEnglish;
  }
  void templateLayout() {
    QFETCH(Language, language);
    CMainDlg dialog(language);
    const DialogUnits units = DialogUnits::Of(dialog.font());
    QCOMPARE(dialog.size(), units.Map(kDialogWidthDu, kDialogHeightDu));
    // It may grow, never shrink below the template.
    QCOMPARE(dialog.minimumSize(), dialog.size());
    QVERIFY(dialog.maximumSize().width() > dialog.width() && dialog.maximumSize().height() > dialog.height());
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
        QCOMPARE(ShownText(dialog, control.id), Q(InitialText(control, language)));
      }
    }
    QVERIFY(static_cast<QPushButton*>(dialog.Control(IDC_BTN_START))->isDefault());
    // No control draws over another, widened or not.
    for (const ControlTemplate& a : kDialogControls) {
      for (const ControlTemplate& b : kDialogControls) {
        if (a.id < b.id && dialog.Control(a.id)->geometry().intersects(dialog.Control(b.id)->geometry())) {
          QFAIL(qPrintable(QStringLiteral("%1 overlaps %2").arg(a.id).arg(b.id)));
        }
      }
    }

    // Tab stops follow the eye: 选择, the list, then the buttons left to right.
    const std::vector<int> expected = {IDC_BTN_CHOOSE,     IDC_RESULT_LIST, IDC_BTN_START, IDC_BTN_STOP,
                                       IDC_BTN_QUARANTINE, IDC_BTN_EXIT};
    std::vector<int> order;
    QWidget* widget = dialog.Control(IDC_BTN_CHOOSE);
    do {
      for (const ControlTemplate& control : kDialogControls) {
        if (dialog.Control(control.id) == widget && (widget->focusPolicy() & Qt::TabFocus)) order.push_back(control.id);
      }
      widget = widget->nextInFocusChain();
    } while (widget != dialog.Control(IDC_BTN_CHOOSE));
    QCOMPARE(order, expected);

    // The result list: four headings and widths, ticks in column 0, rows in
    // the list's own order.
    auto* view = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST));
    QCOMPARE(view->model()->columnCount(), kColumnCount);
    for (int column = 0; column < kColumnCount; ++column) {
      QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), Q(TextOf(kResultColumns[column].heading, language)));
    }
    // The percent and level columns keep their widths (in dialog units); the
    // empty company column is as wide as its heading, and the path column
    // takes the rest: the columns fill the list at the template's size.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(view->header()->sectionSize(kColumnPercent), units.X(kResultColumns[kColumnPercent].widthDu));
    QCOMPARE(view->header()->sectionSize(kColumnLevel), units.X(kResultColumns[kColumnLevel].widthDu));
    QVERIFY(view->header()->sectionSize(kColumnCompany) < units.X(kResultColumns[kColumnCompany].widthDu));
    int columns = 0;
    for (int column = 0; column < kColumnCount; ++column) columns += view->header()->sectionSize(column);
    QCOMPARE(columns, view->viewport()->width());
    QVERIFY(!view->isSortingEnabled());
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);

    const auto sizes = dialog.windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(32, 32)));
    QVERIFY(sizes.contains(QSize(16, 16)));
  }

  // Grown, the list takes the room and every other control keeps its
  // distance to the nearest edge; the path column widens with the list.
  void growsFromTheTemplate() {
    CMainDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    std::map<int, QRect> before;
    for (const ControlTemplate& control : kDialogControls) before[control.id] = dialog.Control(control.id)->geometry();
    auto* view = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST));
    const int pathBefore = view->header()->sectionSize(kColumnPath);

    dialog.resize(dialog.size() + QSize(200, 100));
    QTRY_COMPARE(dialog.Control(IDC_RESULT_LIST)->geometry(), before[IDC_RESULT_LIST].adjusted(0, 0, 200, 100));
    const struct {
      int id;
      QPoint moved;
    } cases[] = {{IDC_BTN_START, {0, 100}},  {IDC_BTN_QUARANTINE, {0, 100}}, {IDC_BTN_EXIT, {200, 100}},
                 {IDC_CREDIT, {200, 100}},   {IDC_BTN_CHOOSE, {200, 0}},     {IDC_LBL_SCANNING, {0, 0}},
                 {IDC_SCANNED_COUNT, {0, 100}}, {IDC_SUSPICIOUS_COUNT, {200, 100}}};
    for (const auto& c : cases) {
      QCOMPARE(dialog.Control(c.id)->geometry(), before[c.id].translated(c.moved));
    }
    QCOMPARE(dialog.Control(IDC_CURRENT_FILE)->width(), before[IDC_CURRENT_FILE].width() + 200);
    QTRY_COMPARE(view->header()->sectionSize(kColumnPath), pathBefore + 200);
    int columns = 0;
    for (int column = 0; column < kColumnCount; ++column) columns += view->header()->sectionSize(column);
    QCOMPARE(columns, view->viewport()->width());

    // Never smaller than the template.
    dialog.resize(100, 100);
    QTRY_COMPARE(dialog.size(), dialog.minimumSize());
    QCOMPARE(dialog.Control(IDC_BTN_EXIT)->geometry(), before[IDC_BTN_EXIT]);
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
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(std::string_view("扫描完成!")));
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

  // The worker never waits for the window: with the window's thread busy
  // (no event processed), a scan still runs to its log; the window then
  // shows it all, the rows and both counts.
  void theScanNeverWaitsForTheWindow() {
    ScanTree tree;
    BuildScanTree(tree, 3);
    CMainDlg dialog;
    FakePicker::Shared picker{tree.folder.Path().string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.OnChooseFolder();
    dialog.OnStartScan();
    const auto logWritten = [&] { return dialog.Session() && dialog.Session()->Summary().logWritten; };
    QElapsedTimer waited;
    waited.start();
    while (!logWritten() && waited.elapsed() < 30000) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QVERIFY(logWritten());
    QCOMPARE(RowsShown(dialog), 0);
    QVERIFY(WaitForWorker(dialog));
    QCOMPARE(RowsShown(dialog), 4);
    QCOMPARE(QString::fromStdString(dialog.GetText(IDC_SCANNED_COUNT)), QString::number(tree.fileCount));
    QCOMPARE(dialog.GetText(IDC_SUSPICIOUS_COUNT), std::string("4"));
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(std::string_view("扫描完成!")));
    QCOMPARE(ButtonStates(dialog), QStringLiteral("SxQ"));
  }

  // The quarantine runs off the window's thread: while another Drevlin holds
  // it, the window says it waits and stays responsive; the move happens once
  // the holder lets go, and Stop or closing the window end the wait with
  // nothing moved.
  void quarantineWaitsForAnotherDrevlin_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("holder lets go") << 0;
    QTest::newRow("Stop") << 1;
    QTest::newRow("window closed") << 2;
  }
  void quarantineWaitsForAnotherDrevlin() {
    QFETCH(int, how);
    ScanTree tree;
    BuildScanTree(tree, 0);
    CMainDlg dialog;
    MessageCatcher catcher;
    FakePicker::Shared picker{tree.folder.Path().string()};
    QVERIFY(ShowAndScan(dialog, picker));
    Click(dialog, IDC_BTN_QUARANTINE);  // nothing ticked: makes the folder
    QVERIFY(WaitForWorker(dialog));
    auto holder = Folder::Open((home_->Path() / "Virus-Quarantine").string(), Hold::kPinned);
    QVERIFY(holder && holder->Lock());

    QAbstractItemModel* model = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->model();
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    const std::string path = PathAt(dialog, 0);
    Click(dialog, IDC_BTN_QUARANTINE);
    QCOMPARE(ButtonStates(dialog), QStringLiteral("xTx"));
    QTRY_COMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（按“停止扫描”可取消）")));
    QCOMPARE(ShownText(dialog, IDC_CURRENT_FILE), Q(std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（按“停止扫描”可取消）")));
    // Responsive: its events run, it moves and draws.
    bool fired = false;
    QTimer::singleShot(20, &dialog, [&] { fired = true; });
    QTRY_VERIFY(fired);
    dialog.move(dialog.pos() + QPoint(10, 10));
    dialog.repaint();
    QVERIFY(dialog.WorkerRunning());
    QVERIFY(fs::exists(path));
    // The ticks are the quarantine's until it ends.
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable));
    QVERIFY(!model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    QElapsedTimer ended;
    ended.start();
    switch (how) {
      case 0:
        holder->Close();
        QVERIFY(WaitForWorker(dialog));
        QVERIFY(!fs::exists(path));
        QCOMPARE(RowsShown(dialog), 3);
        QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(std::string_view("隔离完成!")) + " 已隔离 1 个文件");
        QCOMPARE(ButtonStates(dialog), QStringLiteral("SxQ"));
        break;
      case 1:
        Click(dialog, IDC_BTN_STOP);
        QVERIFY(WaitForWorker(dialog));
        QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(std::string_view("隔离已停止：未移动任何文件。")));
        QCOMPARE(RowsShown(dialog), 4);
        QCOMPARE(ButtonStates(dialog), QStringLiteral("SxQ"));
        break;
      default:
        dialog.close();
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.WorkerRunning());
        QVERIFY(ended.elapsed() < 10000);
        break;
    }
    if (how != 0) QVERIFY(fs::exists(path));
    if (how != 2) QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(catcher.Messages().empty());
  }

  // However much failed, the box stays within the screen: its list is cut.
  void aLongFailureListFitsTheScreen() {
    CMainDlg dialog;
    MessageCatcher catcher;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QuarantineRun run;
    for (int i = 0; i < 300; ++i) {
      run.moves.push_back({"/home/user/下载/一个很长的文件夹名/file" + std::to_string(i) + ".exe", {}, false,
                           Error::Of(ErrorKind::kNotTheRatedFile)});
    }
    for (int i = 0; i < 40; ++i) {
      run.notes.push_back({NoteKind::kLineNotAnEntry, i + 1, {}, "/home/user/Virus-Quarantine/manifest.jsonl", {}});
    }
    ShowQuarantineRun(dialog, run);
    QCOMPARE(catcher.Messages().size(), std::size_t{1});
    const auto& box = catcher.Messages()[0];
    QVERIFY2(box.height <= box.screenHeight, qPrintable(QStringLiteral("%1 > %2").arg(box.height).arg(box.screenHeight)));
  }

  // Every box the window shows is owned by it and closes with Esc, Enter and
  // its button, also while the window runs modally (as the program runs it);
  // the worker's warnings never stack.
  void messageBoxesCloseAndNeverStack() {
    CMainDlg dialog;
    FakePicker::Shared picker{std::string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog.OnChooseFolder();  // an empty folder field: Start asks for one
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // A scan's warning, as the window shows it when it applies the scan's
    // end: nothing waits for the user.
    const auto fromWorker = [&](std::string_view text) { dialog.ShowMessage(text, MessageStyle::kOwnedWarning); };
    const struct {
      const char* name;
      std::function<void()> open;
      QString text;
      QMessageBox::Icon icon;
    } boxes[] = {
        {"choose a folder first", [&] { dialog.OnStartScan(); }, Q(std::string_view("请选择一个要扫描的目录！")), QMessageBox::Warning},
        {"a result", [&] { dialog.ShowMessage("result", MessageStyle::kOwned); }, QStringLiteral("result"),
         QMessageBox::Information},
        {"a failure", [&] { dialog.ShowMessage("failed", MessageStyle::kOwnedError); }, QStringLiteral("failed"),
         QMessageBox::Critical},
        {"help",
         [&] {
           dialog.activateWindow();
           QVERIFY(QTest::qWaitForWindowActive(&dialog));
           QTest::keyClick(&dialog, Qt::Key_F1);
         },
         QString(), QMessageBox::NoIcon},  // it shows the program's icon
        {"warning from the worker", [&] { fromWorker(std::string_view("空目录!")); }, Q(std::string_view("空目录!")), QMessageBox::Warning},
    };
    for (const auto& box : boxes) {
      for (const char* how : {"Esc", "Enter", "button"}) {
        const QString what = QString::fromLatin1(box.name) + QStringLiteral(", ") + QString::fromLatin1(how);
        // A box that runs its own event loop returns only once closed, so
        // the closing is done from a timer, inside that loop. A box the key
        // does not close is closed by force after two seconds, and counted.
        QPointer<QMessageBox> shown;
        QWidget* owner = nullptr;
        bool modal = false, returned = false, stuck = false;
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QElapsedTimer since;
        QTimer closer;
        connect(&closer, &QTimer::timeout, &dialog, [&] {
          if (!shown) {
            shown = VisibleBox();
            if (!shown) return;
            owner = shown->parentWidget();
            modal = shown->isModal();
            text = shown->text();
            title = shown->windowTitle();
            icon = shown->icon();
            // Through the window system, where a box blocked by the
            // window's modality gets no input.
            QWindow* window = shown->windowHandle();
            if (how[0] == 'E' && how[1] == 's') {
              QTest::keyClick(window, Qt::Key_Escape);
            } else if (how[0] == 'E') {
              QTest::keyClick(window, Qt::Key_Return);
            } else {
              QAbstractButton* ok = shown->button(QMessageBox::Ok);
              QTest::mouseClick(window, Qt::LeftButton, {}, ok->mapTo(shown.data(), ok->rect().center()));
            }
            since.start();
          } else if (shown->isVisible() && since.elapsed() > 2000) {
            stuck = true;
            shown->done(0);
          }
        });
        closer.start(10);
        QTimer::singleShot(0, &dialog, [&] {
          box.open();
          returned = true;
        });
        // A box of the caller's own is gone once closed.
        QVERIFY2(QTest::qWaitFor([&] { return returned && owner && (!shown || !shown->isVisible()); }, 8000),
                 qPrintable(what));
        QVERIFY2(!stuck, qPrintable(what));
        QCOMPARE(owner, &dialog);
        QVERIFY(modal);
        QCOMPARE(title, QStringLiteral("Drevlin"));
        QCOMPARE(icon, box.icon);
        if (!box.text.isEmpty()) {
          QCOMPARE(text, box.text);
        } else {  // the help names the log and the 隔离区 dialog's key
          QVERIFY(text.contains(QStringLiteral("tolbrin.log")));
          QVERIFY(text.contains(QStringLiteral("Ctrl+Shift+Q")));
        }
      }
    }
    dialog.OnStopScan();

    // Two warnings: one box at a time, the second once the first is closed.
    fromWorker("first");
    fromWorker("second");
    QTest::qWait(50);
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) open += qobject_cast<QMessageBox*>(widget) && widget->isVisible();
    QCOMPARE(open, 1);
    QCOMPARE(VisibleBox()->text(), QStringLiteral("first"));
    QTest::keyClick(VisibleBox()->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(VisibleBox() && VisibleBox()->text() == QStringLiteral("second"));
    QTest::keyClick(VisibleBox()->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(VisibleBox() == nullptr);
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
    QCOMPARE(picker.title, Q(std::string_view("请选择您要扫描的目录：")));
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
    const FindingList& list = dialog.ShownFindings();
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
    trigger(1, Q(std::string_view("复制路径(&C)")));  // the selected rows, one per line
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromStdString(PathAt(dialog, 1) + "\n" + PathAt(dialog, 2)));
    trigger(3, Q(std::string_view("复制路径(&C)")));  // a row outside the selection: that row
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(PathAt(dialog, 3)));
    trigger(3, Q(std::string_view("打开所在文件夹(&O)")));
    QCOMPARE(opened, std::vector<std::string>{fs::path(PathAt(dialog, 3)).parent_path().string() + "/"});
    trigger(-1, Q(std::string_view("全部勾选(&T)")));
    for (int row = 0; row < 4; ++row) QVERIFY(list.IsTicked(row));
    trigger(-1, Q(std::string_view("全部取消(&U)")));
    for (int row = 0; row < 4; ++row) QVERIFY(!list.IsTicked(row));
    // Every item has its own access key.
    std::unique_ptr<QMenu> menu(dialog.ListContextMenu(0));
    QSet<QChar> keys;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      const qsizetype amp = action->text().indexOf(QLatin1Char('&'));
      QVERIFY2(amp >= 0 && amp + 1 < action->text().size(), qPrintable(action->text()));
      keys.insert(action->text().at(amp + 1));
    }
    QCOMPARE(keys.size(), 6);

    // Ctrl+A selects every row, ticking none.
    view->clearSelection();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 4);
    for (int row = 0; row < 4; ++row) QVERIFY(!list.IsTicked(row));
  }

  // The rows of one archive's members tick together, from a click, from
  // Space on a selection and from 全部勾选, and the view redraws each of
  // them. The row menu of a member row says its whole archive moves, opens
  // the archive's folder and copies the member's name as shown. A narrow
  // column keeps the archive's name and the member whole.
  void memberRowsTickTogether() {
    TempFolder tree;
    const auto dropper = PeImageBuilder::Dropper().Build();
    tree.Write("deep/folder/setup.zip",
               WriteArchive(ArchiveForm::kZip, {{"bin/a.exe", dropper}, {"b.exe", PeImageBuilder::Typical().Build()}}));
    tree.Write("plain.exe", PeImageBuilder::Typical().Build());
    CMainDlg dialog;
    std::vector<std::string> opened;
    dialog.SetFolderOpener([&](const std::string& folder) { opened.push_back(folder); });
    FakePicker::Shared picker{tree.Path().string()};
    QVERIFY(ShowAndScan(dialog, picker));
    const std::string archive = tree.Slash("deep/folder/setup.zip");
    QCOMPARE(PathAt(dialog, 0), archive + "!bin/a.exe");
    QCOMPARE(RowsShown(dialog), 3);
    const int b = PathAt(dialog, 1) == archive + "!b.exe" ? 1 : 2, plain = 3 - b;

    auto* view = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST));
    QAbstractItemModel* model = view->model();
    const auto ticks = [&] {
      QString marks;
      for (int row = 0; row < 3; ++row) {
        marks += model->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? '+' : '-';
      }
      return marks;
    };
    std::vector<int> redrawn;
    connect(model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& from, const QModelIndex& to) {
              for (int row = from.row(); row <= to.row(); ++row) redrawn.push_back(row);
            });
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(ticks(), b == 1 ? QStringLiteral("++-") : QStringLiteral("+-+"));
    std::sort(redrawn.begin(), redrawn.end());
    QCOMPARE(redrawn, (std::vector<int>{0, b}));
    // Space on the plain row and a member: the other member follows.
    QVERIFY(model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    view->setFocus();
    view->selectionModel()->select(model->index(plain, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->setCurrentIndex(model->index(b, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(ticks(), QStringLiteral("+++"));

    const auto trigger = [&](int row, const QString& text) {
      std::unique_ptr<QMenu> menu(dialog.ListContextMenu(row));
      for (QAction* action : menu->actions()) {
        if (action->text() == text) return action->trigger();
      }
      QFAIL(qPrintable(QStringLiteral("no action ") + text));
    };
    trigger(-1, Q(std::string_view("全部取消(&U)")));
    QCOMPARE(ticks(), QStringLiteral("---"));
    view->clearSelection();

    {
      std::unique_ptr<QMenu> menu(dialog.ListContextMenu(0));
      const QList<QAction*> actions = menu->actions();
      QCOMPARE(actions[0]->text(), Q(std::string_view("隔离时将移动整个压缩包 setup.zip（2 行）")));
      QVERIFY(!actions[0]->isEnabled());
      QVERIFY(actions[1]->isSeparator());
      std::unique_ptr<QMenu> plainMenu(dialog.ListContextMenu(plain));
      QCOMPARE(plainMenu->actions()[0]->text(), Q(std::string_view("打开所在文件夹(&O)")));
    }
    trigger(0, Q(std::string_view("打开所在文件夹(&O)")));
    QCOMPARE(opened, std::vector<std::string>{tree.Slash("deep/folder/")});
    trigger(0, Q(std::string_view("复制路径(&C)")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(archive + "!bin/a.exe"));

    auto* delegate = dynamic_cast<PathDelegate*>(view->itemDelegateForColumn(kColumnPath));
    QVERIFY(delegate);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.rect = view->visualRect(model->index(0, 0));
    option.rect.setWidth(view->fontMetrics().horizontalAdvance(QStringLiteral("/tmp/setup.zip!bin/a.exe")) + 60);
    const QString shown = delegate->ShownText(option, model->index(0, 0));
    QVERIFY2(shown.endsWith(QStringLiteral("setup.zip!bin/a.exe")) && shown.contains(QChar(0x2026)), qPrintable(shown));
  }

  // 标记为安全 from the row menu: on the worker, the row leaves, the status
  // says how many, allowed.txt holds the file, and the next scan lists it
  // no more. A list others may write is not used, and the scan says so.
  void markSafeFromTheRowMenu() {
    ScanTree tree;
    BuildScanTree(tree, 0);
    CMainDlg dialog;
    MessageCatcher catcher;
    FakePicker::Shared picker{tree.folder.Path().string()};
    QVERIFY(ShowAndScan(dialog, picker));
    QCOMPARE(RowsShown(dialog), 4);
    const std::string marked = PathAt(dialog, 0);
    std::unique_ptr<QMenu> menu(dialog.ListContextMenu(0));
    QAction* markSafe = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == Q(std::string_view("标记为安全(&S)"))) markSafe = action;
    }
    QVERIFY(markSafe && markSafe->isEnabled());
    markSafe->trigger();
    QVERIFY(WaitForWorker(dialog));
    QCOMPARE(RowsShown(dialog), 3);
    QVERIFY(PathAt(dialog, 0) != marked);
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string("已标记为安全：1 个文件"));
    const auto bytes = ReadBytes(marked);
    QVERIFY(AllowedText().starts_with(HexText(Sha256Of(bytes)) + " " + std::to_string(bytes.size()) + " "));
    QCOMPARE(catcher.Messages().size(), std::size_t{0});

    Click(dialog, IDC_BTN_START);
    QVERIFY(WaitForWorker(dialog));
    QCOMPARE(RowsShown(dialog), 2);  // both droppers hold the content marked

    fs::permissions(config_->Path() / "drevlin" / "allowed.txt", fs::perms::all);
    Click(dialog, IDC_BTN_START);
    QVERIFY(WaitForWorker(dialog));
    QCOMPARE(RowsShown(dialog), 4);
    QTRY_COMPARE(catcher.Messages().size(), std::size_t{1});
    QVERIFY2(catcher.Messages()[0].text.startsWith(Q(std::string_view("其他用户可以写入 "))),
             qPrintable(catcher.Messages()[0].text));
  }

  // A long company name: the columns still fill the list at the template's
  // size, the company column ends the name with "…", and the path column
  // keeps at least half its template width.
  void companyColumnFitsTheList() {
    TempFolder folder;
    // Hidden and read-only, it is listed even with version information.
    const auto named = folder.Write(".signed.exe", PeImageBuilder::Dropper()
                                                       .VersionInfo(0x0804, 0x04B0, u"非常长的公司名称国际控股集团股份有限公司软件部")
                                                       .Build());
    fs::permissions(named, fs::perms::owner_read | fs::perms::group_read);
    CMainDlg dialog;
    FakePicker::Shared picker{folder.Path().string()};
    QVERIFY(ShowAndScan(dialog, picker));
    auto* view = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST));
    QCOMPARE(dialog.ShownFindings().Count(), 1);
    const DialogUnits units = DialogUnits::Of(dialog.font());
    QHeaderView* header = view->header();
    int columns = 0;
    for (int column = 0; column < kColumnCount; ++column) columns += header->sectionSize(column);
    QTRY_COMPARE(columns, view->viewport()->width());
    QVERIFY(header->sectionSize(kColumnPath) >= units.X(kResultColumns[kColumnPath].widthDu) / 2);
    const QModelIndex company = view->model()->index(0, kColumnCompany);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(company);
    option.textElideMode = view->textElideMode();
    auto* delegate = static_cast<QStyledItemDelegate*>(view->itemDelegateForColumn(kColumnCompany));
    QVERIFY(delegate);
    QVERIFY(delegate->sizeHint(option, company).width() > header->sectionSize(kColumnCompany));
  }

  // Shift+F10 and the menu key open the row menu below the focused row,
  // acting on the selection.
  void keyboardOpensTheRowMenuAtTheFocusedRow() {
    ScanTree tree;
    BuildScanTree(tree, 0);
    CMainDlg dialog;
    FakePicker::Shared picker{tree.folder.Path().string()};
    QVERIFY(ShowAndScan(dialog, picker));

    auto* view = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST));
    view->setFocus();
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->setCurrentIndex(view->model()->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QPoint below = view->viewport()->mapToGlobal(view->visualRect(view->model()->index(2, 0)).bottomLeft());
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
      QGuiApplication::clipboard()->clear();
      QTest::keyClick(view, key, modifiers);
      QMenu* menu = nullptr;
      QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
      QCOMPARE(menu->pos(), below);
      for (QAction* action : menu->actions()) {
        if (action->text() == Q(std::string_view("复制路径(&C)"))) action->trigger();
      }
      menu->close();
      QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(PathAt(dialog, 1) + "\n" + PathAt(dialog, 2)));
    }
  }

  // 打开所在文件夹 through the desktop's opener (xdg-open on PATH): when it
  // cannot be started or fails, a box names the folder and says why.
  void openFolderSaysWhyItCannot() {
    ScanTree tree;
    BuildScanTree(tree, 0);
    TempFolder bin;
    const QByteArray savedPath = qgetenv("PATH");
    CMainDlg dialog;
    MessageCatcher catcher;
    FakePicker::Shared picker{tree.folder.Path().string()};
    QVERIFY(ShowAndScan(dialog, picker));
    const std::string folder = fs::path(PathAt(dialog, 0)).parent_path().string() + "/";
    const auto open = [&] {
      std::unique_ptr<QMenu> menu(dialog.ListContextMenu(0));
      menu->actions().front()->trigger();
    };
    const auto opener = [&](const std::string& body) {
      const fs::path script = bin.Write("xdg-open", "#!/bin/sh\n" + body);
      fs::permissions(script, fs::perms::owner_all);
    };

    qputenv("PATH", QFile::encodeName(QString::fromStdString(bin.Path().string())));
    open();  // no opener at all
    QTRY_COMPARE(catcher.Messages().size(), std::size_t{1});
    opener("echo 'no method available for opening' >&2\nexit 3\n");
    open();
    QTRY_COMPARE(catcher.Messages().size(), std::size_t{2});
    opener("echo \"$1\" > '" + bin.Slash() + "asked'\n");
    open();  // it works: nothing to say
    QTRY_VERIFY(fs::exists(bin.Path() / "asked"));
    qputenv("PATH", savedPath);
    QTest::qWait(100);

    QCOMPARE(catcher.Messages().size(), std::size_t{2});
    const auto& missing = catcher.Messages()[0];
    const auto& failed = catcher.Messages()[1];
    QVERIFY2(missing.text.contains(QString::fromStdString(folder)) && missing.text.contains(QStringLiteral("找不到文件管理器")),
             qPrintable(missing.text));
    QVERIFY2(failed.text.contains(QStringLiteral("没有可用的文件管理器 (no method available for opening)")),
             qPrintable(failed.text));
    QCOMPARE(failed.parent, &dialog);
    QCOMPARE(ReadBytes(bin.Path() / "asked"), Bytes(folder + "\n"));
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
    QCOMPARE(message.text, Q(std::string_view("请选择一个要扫描的目录！")));
    QCOMPARE(message.title, QStringLiteral("Drevlin"));
    QCOMPARE(message.icon, QMessageBox::Warning);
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
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(std::string_view("扫描完成!")));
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
    const FindingList& list = dialog.ShownFindings();
    const Finding& dropper = list.At(0);
    const Finding& typical = list.At(2);
    QCOMPARE(dropper.Percent(), 28);
    QCOMPARE(typical.Percent(), 5);

    hover(0);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), Qt::convertFromPlainText(Q(RulesTooltip(dropper, Language::kChinese))));
    // Shown as text: what a person reads is the plain text.
    const auto shown = [] { return QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(); };
    QVERIFY(shown().contains(QStringLiteral("H11")));
    QVERIFY(shown().contains(QStringLiteral("S10 [节 3]")));
    // Each row tells its own file's rules.
    hover(2);
    QTRY_COMPARE(QToolTip::text(), Qt::convertFromPlainText(Q(RulesTooltip(typical, Language::kChinese))));
    QVERIFY(shown().contains(QStringLiteral("S9 [节 1]")));
    QVERIFY(!shown().contains(QStringLiteral("S10")));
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
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(std::string_view("扫描完成!")));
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
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(std::string_view("扫描完成!")));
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
    QCOMPARE(dialog.ShownFindings().Count(), 4);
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
    const FindingList& list = dialog.ShownFindings();
    QVERIFY(list.IsTicked(0) && list.IsTicked(3));
    const std::string first = PathAt(dialog, 0);
    const std::string last = PathAt(dialog, 3);
    const std::string kept1 = PathAt(dialog, 1);
    const std::string kept2 = PathAt(dialog, 2);

    Click(dialog, IDC_BTN_QUARANTINE);
    QCOMPARE(ButtonStates(dialog), QStringLiteral("xTx"));
    QVERIFY(WaitForWorker(dialog));
    QCOMPARE(ButtonStates(dialog), QStringLiteral("SxQ"));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(PathAt(dialog, 0), kept1);
    QCOMPARE(PathAt(dialog, 1), kept2);
    const fs::path quarantine = home_->Path() / "Virus-Quarantine";
    for (const std::string& moved : {first, last}) {
      QVERIFY(!fs::exists(moved));
      QVERIFY(fs::exists(quarantine / fs::path(moved).filename()));
    }
    QVERIFY(fs::exists(kept1) && fs::exists(kept2));
    QCOMPARE(dialog.GetText(IDC_CURRENT_FILE), std::string(std::string_view("隔离完成!")) + " 已隔离 2 个文件");
    QCOMPARE(dialog.GetText(IDC_SCANNED_COUNT), scanned);
    QCOMPARE(dialog.GetText(IDC_SUSPICIOUS_COUNT), std::string("4"));
  }

  // Each language's window says a scan's status, a box and the 隔离区 view
  // in that language.
  void textsInTheWindowsLanguage_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("chooseFirst");
    QTest::addColumn<QString>("scanDone");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("quarantined");
    QTest::addColumn<QString>("viewTitle");
    QTest::addColumn<QString>("holds");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("zh") << Language::kChinese << QStringLiteral("请选择一个要扫描的目录！") << QStringLiteral("扫描完成!")
                        << QStringLiteral(" 中") << QStringLiteral("隔离完成! 已隔离 1 个文件") << QStringLiteral("隔离区")
                        << QStringLiteral("隔离区 %1 中有 1 个文件")
                        << QStringList{"恢复到原处", "恢复到...", "标记为安全", "永久删除", "移除记录", "打开隔离文件夹", "关闭"};
    QTest::newRow("en") << Language::kEnglish << QStringLiteral("Please choose a folder to scan!")
                        << QStringLiteral("Scan complete!") << QStringLiteral("Mid")
                        << QStringLiteral("Quarantine complete! Files quarantined: 1") << QStringLiteral("Quarantine")
                        << QStringLiteral("Files in the quarantine %1: 1")
                        << QStringList{"Restore", "Restore to...", "Mark safe", "Delete forever", "Drop records", "Open folder",
                                       "Close"};
  }
  void textsInTheWindowsLanguage() {
    QFETCH(Language, language);
    QFETCH(QString, chooseFirst);
    QFETCH(QString, scanDone);
    QFETCH(QString, level);
    QFETCH(QString, quarantined);
    QFETCH(QString, viewTitle);
    QFETCH(QString, holds);
    QFETCH(QStringList, buttons);
    ScanTree tree;
    BuildScanTree(tree, 0);
    MessageCatcher catcher;
    CMainDlg dialog(language);
    QCOMPARE(dialog.TextLanguage(), language);
    FakePicker::Shared picker{std::string()};
    dialog.SetFolderPicker(std::make_unique<FakePicker>(picker));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // A box: Start with no folder.
    Click(dialog, IDC_BTN_CHOOSE);
    Click(dialog, IDC_BTN_START);
    QCOMPARE(catcher.Messages().size(), size_t{1});
    QCOMPARE(catcher.Messages()[0].text, chooseFirst);
    Click(dialog, IDC_BTN_STOP);

    // A scan's status line and rows.
    picker.answer = tree.folder.Path().string();
    Click(dialog, IDC_BTN_CHOOSE);
    Click(dialog, IDC_BTN_START);
    QVERIFY(WaitForWorker(dialog));
    QCOMPARE(QString::fromStdString(dialog.GetText(IDC_CURRENT_FILE)), scanDone);
    QAbstractItemModel* model = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->model();
    QCOMPARE(model->index(0, kColumnLevel).data().toString(), level);

    // A quarantine's status line, then the 隔离区 view.
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    Click(dialog, IDC_BTN_QUARANTINE);
    QVERIFY(WaitForWorker(dialog));
    QCOMPARE(QString::fromStdString(dialog.GetText(IDC_CURRENT_FILE)), quarantined);
    FakePicker fake(picker);
    QuarantineDlg view(&dialog, language, fake, [](const std::string&) {});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(!view.Busy());
    QCOMPARE(view.windowTitle(), viewTitle);
    QCOMPARE(view.Summary()->text(), holds.arg(QString::fromStdString((home_->Path() / "Virus-Quarantine").string())));
    QStringList shown;
    for (auto* button : view.findChildren<QPushButton*>()) shown << button->text();
    QCOMPARE(shown, buttons);
  }

  // The 隔离区 dialog, opened with Ctrl+Shift+Q: it lists what the
  // quarantine holds and gives files back, to where they came from or into
  // a chosen folder.
  void quarantineViewRestores() {
    ScanTree tree;
    BuildScanTree(tree, 0);
    TempFolder elsewhere;
    CMainDlg dialog;
    MessageCatcher catcher;
    FakePicker::Shared picker{tree.folder.Path().string()};
    std::vector<std::string> opened;
    dialog.SetFolderOpener([&](const std::string& folder) { opened.push_back(folder); });

    // Reachable from the row menu before any scan too.
    {
      std::unique_ptr<QMenu> menu(dialog.ListContextMenu(-1));
      QVERIFY(menu->actions().back()->isEnabled());
      QCOMPARE(menu->actions().back()->text(), Q(std::string_view("隔离区(&Q)...")));
    }

    QVERIFY(ShowAndScan(dialog, picker));
    QAbstractItemModel* model = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->model();
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));  // 28 %
    QVERIFY(model->setData(model->index(3, 0), Qt::Checked, Qt::CheckStateRole));  // 5 %
    const std::string high = PathAt(dialog, 0), low = PathAt(dialog, 3);
    Click(dialog, IDC_BTN_QUARANTINE);
    QVERIFY(WaitForWorker(dialog));
    QVERIFY(!fs::exists(high) && !fs::exists(low));

    const auto rowTexts = [](QuarantineDlg* view, int column) {
      QStringList texts;
      for (int row = 0; row < view->List()->topLevelItemCount(); ++row) texts << view->List()->topLevelItem(row)->text(column);
      return texts;
    };
    const auto steps = [&] {
      auto* view = dialog.findChild<QuarantineDlg*>();
      QVERIFY(view && view->isVisible());
      QCOMPARE(view->windowTitle(), Q(std::string_view("隔离区")));
      QTRY_VERIFY(!view->Busy());
      QCOMPARE(rowTexts(view, 2), (QStringList{"28%", "5%"}));  // highest percent first
      // Ctrl+A selects every row here too.
      QTest::keyClick(view->List(), Qt::Key_A, Qt::ControlModifier);
      QCOMPARE(view->List()->selectedItems().size(), 2);
      view->List()->clearSelection();
      QCOMPARE(rowTexts(view, 3), (QStringList{QString::fromStdString(high), QString::fromStdString(low)}));
      QCOMPARE(rowTexts(view, 0), (QStringList{QString::fromStdString(fs::path(high).filename().string()),
                                                QString::fromStdString(fs::path(low).filename().string())}));

      const auto press = [&](std::string_view text) {
        for (auto* button : view->findChildren<QPushButton*>()) {
          if (button->text() == Q(text)) QTest::mouseClick(button, Qt::LeftButton);
        }
      };
      view->List()->topLevelItem(0)->setSelected(true);
      const std::size_t said = catcher.Messages().size();
      press(std::string_view("恢复到原处"));
      QTRY_COMPARE(catcher.Messages().size(), said + 1);
      QVERIFY(fs::exists(high));
      QCOMPARE(rowTexts(view, 3), QStringList{QString::fromStdString(low)});
      QVERIFY(catcher.Messages().back().text.startsWith(QStringLiteral("已恢复 1 个文件")));
      QCOMPARE(catcher.Messages().back().parent, view);

      picker.answer = elsewhere.Path().string();
      view->List()->topLevelItem(0)->setSelected(true);
      press(std::string_view("恢复到..."));
      QTRY_COMPARE(catcher.Messages().size(), said + 2);
      QVERIFY(fs::exists(elsewhere.Path() / fs::path(low).filename()));
      QVERIFY(!fs::exists(low));
      QCOMPARE(view->List()->topLevelItemCount(), 0);

      press(std::string_view("打开隔离文件夹"));
      QCOMPARE(opened, std::vector<std::string>{(home_->Path() / "Virus-Quarantine").string()});
    };
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    bool ran = false;
    QTimer::singleShot(0, &dialog, [&] {
      steps();
      ran = true;
      if (auto* view = dialog.findChild<QuarantineDlg*>()) view->reject();
    });
    QTest::keyClick(&dialog, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(ran);
  }

  // 标记为安全 in the 隔离区 view asks first, then marks the stored file and
  // gives it back; the box says both.
  void quarantineViewMarksSafe() {
    ScanTree tree;
    BuildScanTree(tree, 0);
    CMainDlg dialog;
    MessageCatcher catcher;
    catcher.AnswerYes();
    FakePicker::Shared picker{tree.folder.Path().string()};
    QVERIFY(ShowAndScan(dialog, picker));
    QAbstractItemModel* model = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->model();
    QVERIFY(model->setData(model->index(3, 0), Qt::Checked, Qt::CheckStateRole));  // 5 %
    const std::string held = PathAt(dialog, 3);
    const auto bytes = ReadBytes(held);
    Click(dialog, IDC_BTN_QUARANTINE);
    QVERIFY(WaitForWorker(dialog));
    QVERIFY(!fs::exists(held));

    bool ran = false;
    QTimer::singleShot(0, &dialog, [&] {
      auto* view = dialog.findChild<QuarantineDlg*>();
      QVERIFY(view);
      QTRY_VERIFY(!view->Busy());
      QPushButton* markSafe = nullptr;
      for (auto* button : view->findChildren<QPushButton*>()) {
        if (button->text() == Q(std::string_view("标记为安全"))) markSafe = button;
      }
      QVERIFY(markSafe && !markSafe->isEnabled());
      view->List()->topLevelItem(0)->setSelected(true);
      QVERIFY(markSafe->isEnabled());
      QTest::mouseClick(markSafe, Qt::LeftButton);
      QTRY_COMPARE(catcher.Messages().size(), std::size_t{2});
      QCOMPARE(catcher.Messages()[0].text, Q(std::string_view("将 1 个文件标记为安全并恢复？它们的内容以后不再列为可疑。")));
      QCOMPARE(catcher.Messages()[1].text, Q(std::string_view("已标记为安全：1 个文件。\n已恢复 1 个文件。")));
      QCOMPARE(view->List()->topLevelItemCount(), 0);
      ran = true;
      view->reject();
    });
    QTest::keyClick(&dialog, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(ran);
    QVERIFY(fs::exists(held));
    QVERIFY(AllowedText().starts_with(HexText(Sha256Of(bytes)) + " " + std::to_string(bytes.size()) + " "));
  }

  // Restoring over a file that is there now fails, and the box says why in
  // the window's language.
  void quarantineViewSaysWhyAFileStays() {
    ScanTree tree;
    BuildScanTree(tree, 0);
    CMainDlg dialog;
    MessageCatcher catcher;
    FakePicker::Shared picker{tree.folder.Path().string()};
    QVERIFY(ShowAndScan(dialog, picker));
    QAbstractItemModel* model = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->model();
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    const std::string path = PathAt(dialog, 0);
    Click(dialog, IDC_BTN_QUARANTINE);
    QVERIFY(WaitForWorker(dialog));
    tree.folder.Write(fs::relative(path, tree.folder.Path()).string(), "a new file in its place");

    QTimer::singleShot(0, &dialog, [&] {
      auto* view = dialog.findChild<QuarantineDlg*>();
      if (!view) return;
      QTRY_COMPARE(view->List()->topLevelItemCount(), 1);
      view->List()->topLevelItem(0)->setSelected(true);
      view->OnRestore(false);
      QTRY_VERIFY(!catcher.Messages().empty());
      view->reject();
    });
    dialog.OnQuarantineView();
    QVERIFY(!catcher.Messages().empty());
    const QString text = catcher.Messages().back().text;
    QVERIFY2(text.contains(QStringLiteral("1 个文件未能恢复")) && text.contains(QStringLiteral("不会覆盖")) &&
                 text.contains(QString::fromStdString(path)),
             qPrintable(text));
    QCOMPARE(ReadBytes(path), Bytes("a new file in its place"));
  }

  // While another Drevlin holds the quarantine, the 隔离区 dialog reads and
  // restores off its thread: it says that it waits, stays responsive with
  // Restore disabled, and restores nothing; once the holder lets go it lists
  // and restores, and closing it ends a wait at once with nothing restored.
  void quarantineViewWaitsForAnotherDrevlin() {
    ScanTree tree;
    BuildScanTree(tree, 0);
    CMainDlg dialog;
    MessageCatcher catcher;
    FakePicker::Shared picker{tree.folder.Path().string()};
    QVERIFY(ShowAndScan(dialog, picker));
    QAbstractItemModel* model = static_cast<QTreeView*>(dialog.Control(IDC_RESULT_LIST))->model();
    QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    const std::string path = PathAt(dialog, 0);
    Click(dialog, IDC_BTN_QUARANTINE);
    QVERIFY(WaitForWorker(dialog));
    QVERIFY(!fs::exists(path));
    const auto hold = [&]() -> std::optional<Folder> {
      auto holder = Folder::Open((home_->Path() / "Virus-Quarantine").string(), Hold::kPinned);
      if (!holder || !holder->Lock()) return std::nullopt;
      return std::move(holder).value();
    };
    FakePicker fake(picker);
    const auto openView = [&] {
      auto view = std::make_unique<QuarantineDlg>(&dialog, Language::kChinese, fake, [](const std::string&) {});
      view->show();
      return view;
    };
    const auto restoreButton = [](QuarantineDlg& view) {
      for (auto* button : view.findChildren<QPushButton*>()) {
        if (button->text() == Q(std::string_view("恢复到原处"))) return button;
      }
      return static_cast<QPushButton*>(nullptr);
    };

    // Opened while held: it says so and lists once the holder lets go.
    auto holder = hold();
    QVERIFY(holder);
    auto view = openView();
    QTRY_COMPARE(view->Summary()->text(), Q(std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（关闭此窗口可取消）")));
    bool fired = false;
    QTimer::singleShot(20, view.get(), [&] { fired = true; });
    QTRY_VERIFY(fired);
    QVERIFY(view->Busy());
    holder.reset();
    QTRY_VERIFY(!view->Busy());
    QCOMPARE(view->List()->topLevelItemCount(), 1);

    // A restore while held waits, restores nothing, and closing ends it.
    holder = hold();
    QVERIFY(holder);
    view->List()->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(restoreButton(*view), Qt::LeftButton);
    QTRY_COMPARE(view->Summary()->text(), Q(std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（关闭此窗口可取消）")));
    QVERIFY(!restoreButton(*view)->isEnabled());
    QElapsedTimer closing;
    closing.start();
    view.reset();
    QVERIFY(closing.elapsed() < 10000);
    QVERIFY(!fs::exists(path));
    QVERIFY(catcher.Messages().empty());

    // Pressed again while held, it restores once the holder lets go.
    view = openView();
    QTRY_COMPARE(view->Summary()->text(), Q(std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（关闭此窗口可取消）")));
    holder.reset();
    QTRY_COMPARE(view->List()->topLevelItemCount(), 1);
    holder = hold();
    QVERIFY(holder);
    view->List()->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(restoreButton(*view), Qt::LeftButton);
    QTRY_COMPARE(view->Summary()->text(), Q(std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（关闭此窗口可取消）")));
    QVERIFY(!fs::exists(path));
    holder.reset();
    QTRY_COMPARE(catcher.Messages().size(), std::size_t{1});
    QVERIFY(catcher.Messages().back().text.startsWith(QStringLiteral("已恢复 1 个文件")));
    QVERIFY(fs::exists(path));
    QCOMPARE(view->List()->topLevelItemCount(), 0);
  }

  // A quarantine folder others may write to, under a long home path: its
  // one-line error wraps, and the dialog stays whole on the screen.
  void quarantineViewStaysOnTheScreen() {
    const fs::path home = home_->Path() / std::string(120, 'h');
    const fs::path vault = home / "Virus-Quarantine";
    fs::create_directories(vault);
    std::ofstream(vault / "manifest.jsonl").flush();
    fs::permissions(vault, fs::perms::all);
    qputenv("HOME", QFile::encodeName(QString::fromStdString(home.string())));
    CMainDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    FakePicker::Shared picker;
    FakePicker fake(picker);
    QuarantineDlg view(&dialog, Language::kChinese, fake, [](const std::string&) {});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(!view.Busy());
    // The layout follows the text once the events posted meanwhile are run.
    QTest::qWait(100);
    QVERIFY2(view.Summary()->text().contains(QStringLiteral("权限 0777")), qPrintable(view.Summary()->text()));
    QVERIFY(view.Summary()->fontMetrics().horizontalAdvance(view.Summary()->text()) > view.screen()->availableGeometry().width());
    QVERIFY2(view.screen()->availableGeometry().contains(view.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(view.frameGeometry().x()).arg(view.frameGeometry().y())
                            .arg(view.frameGeometry().width()).arg(view.frameGeometry().height())));
    QVERIFY(view.Summary()->height() > view.Summary()->fontMetrics().height());  // wrapped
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
    QVERIFY(QTest::qWaitFor([&] { return dialog.GetText(IDC_CURRENT_FILE) == std::string_view("扫描完成!"); }, 30000));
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
  // allowed.txt as it stands ("" when there is none).
  std::string AllowedText() const {
    const fs::path list = config_->Path() / "drevlin" / "allowed.txt";
    if (!fs::exists(list)) return {};
    const auto bytes = ReadBytes(list);
    return {bytes.begin(), bytes.end()};
  }

  std::unique_ptr<TempFolder> home_;
  std::unique_ptr<TempFolder> config_;
};

}  // namespace drevlin::testing

#include "main_dlg_test.moc"

DREVLIN_QTEST_MAIN(drevlin::testing::MainDlgTest)
