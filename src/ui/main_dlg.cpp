#include "ui/main_dlg.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <array>

#include "dialog/columns.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/quarantine_view.h"
#include "dialog/row_menu.h"
#include "dialog/window_layout.h"
#include "platform/default_folder.h"
#include "platform/path_separator.h"
#include "platform/pause.h"
#include "scan/scan_session.h"
#include "text/window_texts.h"
#include "text/failure_texts.h"
#include "ui/app_icon.h"
#include "ui/control_names.h"
#include "ui/dialog_layout.h"
#include "ui/eliding_label.h"
#include "ui/path_delegate.h"
#include "ui/quarantine_dlg.h"

namespace drevlin {

namespace {

QString FromBytes(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon BoxIcon(MessageStyle style) {
  switch (IconOf(style)) {
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kError:
      return QMessageBox::Critical;
    case MessageIcon::kWarning:
      break;
  }
  return QMessageBox::Warning;
}

// The company column ends a cut name with "…" (the path column leaves out
// its middle instead, keeping the file name).
class EndElidingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideRight;
  }
};

}  // namespace

CMainDlg::CMainDlg(Language language, QWidget* parent) : QDialog(parent), language_(language) {
  // A captioned window with a system menu, a minimise box and a close box;
  // no context-help button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle(FromBytes(TextOf(WindowText::kCaption, language_)));
  setFont(DialogFont());
  m_hIcon = AppIcon();
  CreateControls();

  const DialogUnits units = DialogUnits::Of(font());
  // It opens at the template's size and may grow, never shrink below it.
  templateSize_ = units.Map(kDialogWidthDu, kDialogHeightDu);
  resize(templateSize_);
  setMinimumSize(templateSize_);
  if (const QScreen* shown = screen()) {
    const QRect area = shown->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, &CMainDlg::OnHelp);
  // Not Ctrl+Q, which quits programs on Linux desktops.
  auto* quarantineView = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q), this);
  connect(quarantineView, &QShortcut::activated, this, &CMainDlg::OnQuarantineView);

  OnInitDialog();
}

CMainDlg::~CMainDlg() {
  // Normally done() has already let the worker finish; this covers a window
  // destroyed without being closed.
  StopAndWaitForWorker();
  // The open warning goes while the members its closing touches still exist.
  notices_.clear();
  delete notice_;
  m_list->setModel(nullptr);
  // The sessions go with the scan control; the model lets go of their lists first.
  model_.SetList(nullptr);
}

void CMainDlg::CreateControls() {
  const DialogUnits units = DialogUnits::Of(font());
  for (const ControlTemplate& control : kDialogControls) {
    QWidget* widget = nullptr;
    const std::string_view initial = InitialText(control, language_);
    const QString text = FromBytes(initial);
    switch (control.kind) {
      case ControlKind::kStatic: {
        // The two fields that show paths leave out the middle of a long one.
        const bool showsPaths = control.id == IDC_CURRENT_FILE || control.id == IDC_SCAN_PATH;
        auto* label = showsPaths ? new ElidingLabel(text, this) : new QLabel(text, this);
        // Paths are shown as they are: a file named "<b>x" must not turn
        // into markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        texts_[control.id] = std::string(initial);
        break;
      }
      case ControlKind::kButton:
      case ControlKind::kDefaultButton: {
        auto* button = new QPushButton(text, this);
        // Only the template's default button answers Enter. A button that
        // became the default by taking the focus (Qt's autoDefault) would let
        // Enter press 退出 or 选择 once Start is disabled mid-scan.
        button->setAutoDefault(false);
        button->setDefault(control.kind == ControlKind::kDefaultButton);
        widget = button;
        texts_[control.id] = std::string(initial);
        break;
      }
      case ControlKind::kListView: {
        m_list = new QTreeView(this);
        widget = m_list;
        break;
      }
    }
    widget->setObjectName(FromBytes(ControlNameOf(control.id)));

    QRect place = units.Map(control);
    const int needed = RequiredTextWidth(*widget, control.kind);
    if (needed > place.width()) {
      place.setWidth(needed);
      widened_.push_back(control.id);
    }
    widget->setGeometry(place);
    templatePlaces_[control.id] = place;
    controls_[control.id] = widget;

  }
  // The tab stops follow the eye, top to bottom and left to right, whatever
  // order the template creates them in.
  QWidget* previousTabStop = nullptr;
  for (const int id : kTabOrder) {
    if (previousTabStop) setTabOrder(previousTabStop, Control(id));
    previousTabStop = Control(id);
  }
  // The focus starts on the default button, not on the first tab stop.
  Control(IDC_BTN_START)->setFocus(Qt::OtherFocusReason);

  // Without a default folder the field stays empty, and Start asks for one.
  SetText(IDC_SCAN_PATH, DefaultScanFolder());

  connect(static_cast<QPushButton*>(Control(IDC_BTN_START)), &QPushButton::clicked, this, &CMainDlg::OnStartScan);
  connect(static_cast<QPushButton*>(Control(IDC_BTN_STOP)), &QPushButton::clicked, this, &CMainDlg::OnStopScan);
  connect(static_cast<QPushButton*>(Control(IDC_BTN_CHOOSE)), &QPushButton::clicked, this,
          &CMainDlg::OnChooseFolder);
  connect(static_cast<QPushButton*>(Control(IDC_BTN_QUARANTINE)), &QPushButton::clicked, this,
          &CMainDlg::OnQuarantine);
  connect(static_cast<QPushButton*>(Control(IDC_BTN_EXIT)), &QPushButton::clicked, this, &CMainDlg::reject);
}

void CMainDlg::OnInitDialog() {
  // Qt draws the icon itself wherever the window is shown minimised, so the
  // minimised painting needs no code of ours.
  setWindowIcon(m_hIcon);

  model_.SetList(&scan_.Shown());
  m_list->setModel(&model_);
  m_list->setRootIsDecorated(false);
  m_list->setItemsExpandable(false);
  m_list->setUniformRowHeights(true);
  m_list->setAllColumnsShowFocus(true);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A long path keeps its start and its file name; the tooltip has it whole.
  m_list->setTextElideMode(Qt::ElideMiddle);
  m_list->setItemDelegateForColumn(kColumnPath, new PathDelegate(m_list));
  m_list->setItemDelegateForColumn(kColumnCompany, new EndElidingDelegate(m_list));
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_list, &QWidget::customContextMenuRequested, this, &CMainDlg::OnListContextMenu);
  m_list->installEventFilter(this);
  // The rows keep the list's own order, highest percentage first; a heading
  // click does not re-sort them.
  m_list->setSortingEnabled(false);
  QHeaderView* header = m_list->header();
  header->setSectionsClickable(false);
  header->setSectionsMovable(false);
  // The template's widths, fitted to the list whenever it or its company
  // texts change (FitColumns).
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignCenter);
  m_list->viewport()->installEventFilter(this);
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
    anyCompany_ = false;
    NoteCompanies(0, model_.rowCount() - 1);
  });
  connect(&model_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { NoteCompanies(first, last); });
  FitListColumns();

  Enable(IDC_BTN_STOP, false);
  Enable(IDC_BTN_QUARANTINE, false);
}

QWidget* CMainDlg::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void CMainDlg::SetText(int id, std::string_view text) {
  QWidget* widget = Control(id);
  if (!widget) return;
  texts_[id] = std::string(text);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(FromBytes(text));
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(FromBytes(text));
  }
}

std::string CMainDlg::GetText(int id) {
  const auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

void CMainDlg::Enable(int id, bool on) {
  QWidget* widget = Control(id);
  if (!widget) return;
  // A button disabled while it has the focus would pass it to the next tab
  // stop, 退出 or 选择, where Space would press it; the list takes it instead.
  if (!on && widget->hasFocus()) m_list->setFocus(Qt::OtherFocusReason);
  widget->setEnabled(on);
}

void CMainDlg::ShowMessage(std::string_view text, MessageStyle style) {
  if (style != MessageStyle::kOwnedWarning) {
    // Modal to the window; the caller waits.
    QMessageBox box(BoxIcon(style), FromBytes(TextOf(WindowText::kMessageCaption, language_)), FromBytes(text), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return;
  }
  notices_.emplace_back(text);
  if (!notice_) ShowNextNotice();
}

void CMainDlg::ShowNextNotice() {
  if (notices_.empty()) return;
  // Modal to the window (which may itself run modally), but what reports it
  // does not wait; the next one shows once this one is closed.
  auto* box = new QMessageBox(QMessageBox::Warning, FromBytes(TextOf(WindowText::kMessageCaption, language_)),
                              FromBytes(notices_.front()), QMessageBox::Ok, this);
  notices_.pop_front();
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QDialog::finished, this, [this] {
    notice_ = nullptr;
    ShowNextNotice();
  });
  notice_ = box;
  box->open();
}

void CMainDlg::Pace(PaceStep step) { Pause(PaceMilliseconds(step)); }

void CMainDlg::OnStartScan() { scan_.OnStartScan(); }

void CMainDlg::OnStopScan() { scan_.OnStopScan(); }

void CMainDlg::OnChooseFolder() {
  picker_->SetStartFolder(GetText(IDC_SCAN_PATH));
  if (!picker_->Browse(this, FromBytes(TextOf(WindowText::kPickerTitle, language_)))) return;
  scan_.OnFolderChosen(picker_->ChosenPath());
}

void CMainDlg::OnQuarantine() { scan_.OnQuarantine(); }

void CMainDlg::OnQuarantineView() {
  QuarantineDlg view(this, language_, *picker_, [this](const std::string& folder) { OpenFolder(folder); });
  // A quarantine that ends while the view is open changes what it lists.
  scan_.OnQuarantineEnded([&view] { view.Refresh(); });
  view.exec();
  scan_.OnQuarantineEnded({});
}

void CMainDlg::OnHelp() {
  QMessageBox box(QMessageBox::NoIcon, FromBytes(TextOf(WindowText::kMessageCaption, language_)), FromBytes(TextOf(WindowText::kHelp, language_)),
                  QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.setIconPixmap(m_hIcon.pixmap(32, 32));
  box.exec();
}

void CMainDlg::SetFolderPicker(std::unique_ptr<CFolderPicker> picker) {
  if (picker) picker_ = std::move(picker);
}

void CMainDlg::SetFolderOpener(std::function<void(const std::string& folder)> opener) {
  openFolder_ = std::move(opener);
}

std::vector<int> CMainDlg::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CMainDlg::SetTicked(const std::vector<int>& rows, bool ticked) {
  for (const int row : rows) model_.setData(model_.index(row, kColumnPath), ticked ? Qt::Checked : Qt::Unchecked,
                                            Qt::CheckStateRole);
}

void CMainDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int dx = width() - templateSize_.width();
  const int dy = height() - templateSize_.height();
  for (const auto& [id, place] : templatePlaces_) {
    const Place grown = GrownPlace(id, {place.x(), place.y(), place.width(), place.height()}, dx, dy);
    controls_[id]->setGeometry(grown.x, grown.y, grown.width, grown.height);
  }
}

void CMainDlg::NoteCompanies(int first, int last) {
  if (anyCompany_) return;
  for (int row = first; row <= last && !anyCompany_; ++row) {
    anyCompany_ = !model_.index(row, kColumnCompany).data().toString().isEmpty();
  }
  if (anyCompany_) FitListColumns();
}

void CMainDlg::FitListColumns() {
  // In the dialog's units, so the columns scale with its font as the list does.
  const DialogUnits units = DialogUnits::Of(font());
  std::array<int, kColumnCount> widths{};
  for (int column = 0; column < kColumnCount; ++column) widths[column] = units.X(kResultColumns[column].widthDu);
  QHeaderView* header = m_list->header();
  // An empty company column needs its heading only.
  const int heading =
      header->fontMetrics().horizontalAdvance(FromBytes(TextOf(kResultColumns[kColumnCompany].heading, language_))) + 16;
  const int companyNeeded = anyCompany_ ? widths[kColumnCompany] : heading;
  const auto fitted = FitColumns(widths, m_list->viewport()->width(), companyNeeded, heading);
  for (int column = 0; column < kColumnCount; ++column) header->resizeSection(column, fitted[column]);
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list->viewport() && event->type() == QEvent::Resize) FitListColumns();
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The menu key and Shift+F10 open the row menu, as on other desktops.
    if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
      OpenKeyboardMenu();
      return true;
    }
  }
  if (watched == m_list && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() > 1) {
      // One state for them all: the opposite of the current row's.
      const QModelIndex current = m_list->currentIndex();
      const int lead = current.isValid() ? current.row() : rows.front();
      const bool tick = model_.index(lead, kColumnPath).data(Qt::CheckStateRole).value<Qt::CheckState>() != Qt::Checked;
      SetTicked(rows, tick);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

QMenu* CMainDlg::ListContextMenu(int rowUnderPointer) {
  auto* menu = new QMenu(this);
  std::vector<int> rows = SelectedRows();
  if (rowUnderPointer >= 0 && std::find(rows.begin(), rows.end(), rowUnderPointer) == rows.end()) {
    rows = {rowUnderPointer};
  }
  std::vector<std::string> paths;  // as shown: a member's with its chain
  std::vector<std::string> files;  // on the disk: a member's archive
  const FindingList& shown = scan_.Shown();
  for (const int row : rows) {
    if (!shown.Valid(row)) continue;
    paths.push_back(shown.At(row).path);
    files.push_back(shown.At(row).path.OnDisk());
  }

  // What ticking a member row means: its whole archive moves.
  const std::vector<std::string> archives = ArchiveRowLines(shown, rows, language_);
  for (const std::string& line : archives) menu->addAction(FromBytes(line))->setEnabled(false);
  if (!archives.empty()) menu->addSeparator();
  QAction* open = menu->addAction(FromBytes(TextOf(WindowText::kOpenFolderItem, language_)));
  QAction* copy = menu->addAction(FromBytes(TextOf(WindowText::kCopyPathsItem, language_)));
  QAction* markSafe = menu->addAction(FromBytes(TextOf(WindowText::kMarkSafeItem, language_)));
  open->setEnabled(!paths.empty());
  copy->setEnabled(!paths.empty());
  markSafe->setEnabled(!paths.empty() && scan_.CanMarkSafe());
  connect(open, &QAction::triggered, this, [this, files] { OpenFolder(FolderOf(files.front())); });
  // The rows as the menu was opened for them: nothing runs meanwhile.
  connect(markSafe, &QAction::triggered, this, [this, rows] { scan_.OnMarkSafe(rows); });
  connect(copy, &QAction::triggered, this, [paths] {
    QString text;
    for (const std::string& path : paths) {
      if (!text.isEmpty()) text += QLatin1Char('\n');
      text += QFile::decodeName(QByteArray::fromStdString(path));
    }
    QGuiApplication::clipboard()->setText(text);
  });
  menu->addSeparator();
  const int count = model_.rowCount();
  std::vector<int> all(static_cast<std::size_t>(count));
  for (int row = 0; row < count; ++row) all[static_cast<std::size_t>(row)] = row;
  QAction* tickAll = menu->addAction(FromBytes(TextOf(WindowText::kTickAllItem, language_)));
  QAction* tickNone = menu->addAction(FromBytes(TextOf(WindowText::kUntickAllItem, language_)));
  // While a quarantine waits or runs the ticks are its own.
  const bool canTick = count > 0 && !shown.TicksFrozen();
  tickAll->setEnabled(canTick);
  tickNone->setEnabled(canTick);
  connect(tickAll, &QAction::triggered, this, [this, all] { SetTicked(all, true); });
  connect(tickNone, &QAction::triggered, this, [this, all] { SetTicked(all, false); });
  menu->addSeparator();
  QAction* view = menu->addAction(FromBytes(TextOf(WindowText::kQuarantineViewItem, language_)));
  view->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
  // Queued: the menu closes before the dialog opens.
  connect(view, &QAction::triggered, this, &CMainDlg::OnQuarantineView, Qt::QueuedConnection);
  return menu;
}

void CMainDlg::OpenKeyboardMenu() {
  // The menu acts on the selection and opens below the focused row (scrolled
  // into view), else at the list's top left corner.
  QPoint at(0, 0);
  const QModelIndex current = m_list->currentIndex();
  if (current.isValid()) {
    m_list->scrollTo(current);
    at = m_list->visualRect(current.siblingAtColumn(kColumnPath)).bottomLeft();
  }
  QMenu* menu = ListContextMenu(-1);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(m_list->viewport()->mapToGlobal(at));
}

void CMainDlg::OpenFolder(const std::string& folder) {
  if (openFolder_) {
    openFolder_(folder);
  } else {
    OpenInFileManager(folder);
  }
}

void CMainDlg::OpenInFileManager(const std::string& folder) {
  // The desktop's own opener, whose failure is said in a box: no file
  // manager, or one that could not show the folder.
  auto* opener = new QProcess(this);
  const Language language = language_;
  const auto say = [language](WindowText id) { return FromBytes(TextOf(id, language)); };
  const auto fail = [this, folder](const QString& reason) {
    ShowMessage(OpenFolderFailedText(folder, reason.toStdString(), TextLanguage()), MessageStyle::kOwnedWarning);
  };
  connect(opener, &QProcess::errorOccurred, this, [opener, fail, say](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    fail(say(WindowText::kNoFileManager).replace(QStringLiteral("{1}"), opener->errorString()));
    opener->deleteLater();
  });
  connect(opener, &QProcess::finished, this, [opener, fail, say](int code, QProcess::ExitStatus status) {
    opener->deleteLater();
    if (status == QProcess::NormalExit && code == 0) return;
    // xdg-open's own statuses: 2 the folder is gone, 3 no program to open
    // it with, 4 that program failed.
    QString reason = say(code == 2   ? WindowText::kFolderGone
                         : code == 3 ? WindowText::kNoFileManagerFor
                                     : WindowText::kFileManagerFailed);
    const QString said = QString::fromLocal8Bit(opener->readAllStandardError()).trimmed();
    reason += said.isEmpty() ? QStringLiteral(" (xdg-open: %1)").arg(code) : QStringLiteral(" (%1)").arg(said);
    fail(reason);
  });
  opener->setProcessChannelMode(QProcess::SeparateChannels);
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->start(QStringLiteral("xdg-open"), {QFile::decodeName(QByteArray::fromStdString(folder))});
}

void CMainDlg::OnListContextMenu(const QPoint& at) {
  const QModelIndex index = m_list->indexAt(at);
  QMenu* menu = ListContextMenu(index.isValid() ? index.row() : -1);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(m_list->viewport()->mapToGlobal(at));
}

bool CMainDlg::WorkerRunning() const { return scan_.WorkerRunning(); }

void CMainDlg::StopAndWaitForWorker() {
  if (!scan_.WorkerRunning()) return;
  scan_.OnStopScan();
  // The worker needs nothing from the window, but its log may take a moment:
  // the window keeps drawing and applying what it posts meanwhile. Input is
  // held back: nothing may start another scan.
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!scan_.WorkerRunning()) loop.quit();
  });
  poll.start(5);
  if (scan_.WorkerRunning()) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void CMainDlg::done(int result) {
  // A second close while the worker winds down changes nothing.
  if (closing_) return;
  closing_ = true;
  StopAndWaitForWorker();
  closing_ = false;
  QDialog::done(result);
}

}  // namespace drevlin
