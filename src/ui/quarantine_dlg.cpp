/*
 * Builds the quarantine dialog's widgets and passes what the user does to HeldControl, which
 * answers through the HeldSurface methods: they fill the list, the summary and the notes, set the
 * buttons and ask questions. The callback given to the control posts an event through wake_, and
 * OnWake then runs on the window's thread. Rows are passed as positions in the list, so they mean
 * the rows that ShowRows drew last. Handlers test control_ because signals can come before it is
 * made and after it is reset.
 */
#include "ui/quarantine_dlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "text/held_texts.h"
#include "text/window_texts.h"
#include "ui/folder_picker.h"
#include "ui/window_wake.h"

namespace drevlin {

namespace {

QString FromBytes(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPushButton* AddButton(QHBoxLayout* row, std::string_view text, QWidget* parent) {
  auto* button = new QPushButton(FromBytes(text), parent);
  // A push button in a QDialog is an auto-default one unless told otherwise, and Enter pressed in
  // the list could then set off a restore or a delete.
  button->setAutoDefault(false);
  row->addWidget(button);
  return button;
}

// A label for texts of any length: it wraps, and its text never widens the
// dialog (an unbreakable run is cut at the edge, whole in its tooltip).
QLabel* WrappingLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  // By default a label guesses the format, and a file name holding a tag could be shown as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// The picker is kept by reference and must outlive the dialog; the opener is moved in and owned.
QuarantineDlg::QuarantineDlg(QWidget* parent, Language language, CFolderPicker& picker,
                             std::function<void(const std::string&)> openFolder)
    : QDialog(parent), language_(language), picker_(picker), openFolder_(std::move(openFolder)) {
  const auto text = [language](HeldText id) { return TextOf(id, language); };
  setWindowTitle(FromBytes(text(HeldText::kTitle)));
  setObjectName(QStringLiteral("quarantineView"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  summary_ = WrappingLabel(this);
  top->addWidget(summary_, 1);
  order_ = new QComboBox(this);
  // The position of these two items is their meaning: the handler below reads index 0 as kPercent
  // and anything else as kNewest.
  order_->addItem(FromBytes(text(HeldText::kByPercent)));
  order_->addItem(FromBytes(text(HeldText::kByTime)));
  top->addWidget(order_, 0, Qt::AlignTop);
  layout->addLayout(top);

  list_ = new QTreeWidget(this);
  list_->setColumnCount(kHeldColumnCount);
  QStringList headings;
  for (const HeldText heading : kHeldHeadings) headings << FromBytes(text(heading));
  list_->setHeaderLabels(headings);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->header()->setStretchLastSection(true);
  layout->addWidget(list_, 1);

  notes_ = WrappingLabel(this);
  notes_->setObjectName(QStringLiteral("heldNotes"));
  notes_->hide();
  layout->addWidget(notes_);

  auto* buttons = new QHBoxLayout;
  restore_ = AddButton(buttons, text(HeldText::kRestore), this);
  restoreTo_ = AddButton(buttons, text(HeldText::kRestoreTo), this);
  markSafe_ = AddButton(buttons, text(HeldText::kMarkSafe), this);
  delete_ = AddButton(buttons, text(HeldText::kDelete), this);
  drop_ = AddButton(buttons, text(HeldText::kDropRecords), this);
  open_ = AddButton(buttons, text(HeldText::kOpenFolder), this);
  buttons->addStretch(1);
  QPushButton* close = AddButton(buttons, text(HeldText::kClose), this);
  layout->addLayout(buttons);

  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (control_) control_->OnSelection(SelectedRows());
  });
  // The order is the one last read, sorted anew: nothing to wait for.
  connect(order_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (control_) control_->SetOrder(index == 0 ? HeldOrder::kPercent : HeldOrder::kNewest);
  });
  connect(restore_, &QPushButton::clicked, this, [this] { OnRestore(false); });
  connect(restoreTo_, &QPushButton::clicked, this, [this] { OnRestore(true); });
  connect(markSafe_, &QPushButton::clicked, this, &QuarantineDlg::OnMarkSafe);
  connect(delete_, &QPushButton::clicked, this, &QuarantineDlg::OnDelete);
  connect(drop_, &QPushButton::clicked, this, &QuarantineDlg::OnDropGone);
  connect(open_, &QPushButton::clicked, this, [this] {
    if (control_ && !control_->Folder().empty()) openFolder_(control_->Folder());
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  // As a child of the dialog it is deleted by the QObject base, after the destructor has reset
  // control_, so the worker can still post a wake while it is being ended. A wake that arrives
  // later finds control_ null and does nothing.
  wake_ = new WindowWake([this] {
    if (control_) control_->OnWake();
  }, this);
  // Made after the widgets, since it draws into them through HeldSurface. The callback copies the
  // wake_ pointer instead of capturing the dialog, so another thread running it reads no member of
  // the dialog. The cast stands here because HeldSurface is a private base, which make_unique
  // could not convert to by itself.
  control_ = std::make_unique<HeldControl>(static_cast<HeldSurface&>(*this), [wake = wake_] { wake->Wake(); });
  resize(720, 360);
  FitScreen();
  Refresh();
}

// reset() empties the pointer before it destroys the control, so a signal delivered in the
// meantime already finds control_ null.
QuarantineDlg::~QuarantineDlg() {
  // Ends a wait for another Drevlin, with nothing done, before the controls
  // the worker reports to go.
  control_.reset();
}

void QuarantineDlg::FitScreen() {
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect room = screen->availableGeometry();
  // The frame's own width and title bar too.
  const QSize frame(std::max(0, frameGeometry().width() - width()), std::max(0, frameGeometry().height() - height()));
  // With 640 by 480 of free screen and a frame of 0 by 30, the most is 640 by 450, and a dialog of
  // 720 by 360 is bounded to 640 by 360. The floor of 1 by 1 keeps the maximum positive when the
  // frame is larger than the room.
  const QSize most = (room.size() - frame).expandedTo(QSize(1, 1));
  setMaximumSize(most);
  resize(size().boundedTo(most));
}

void QuarantineDlg::Refresh() {
  if (control_) control_->Refresh();
}

// Walks the list from the top, so the rows come in ascending order whatever order they were
// clicked in.
std::vector<int> QuarantineDlg::SelectedRows() const {
  std::vector<int> rows;
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    if (list_->topLevelItem(row)->isSelected()) rows.push_back(row);
  }
  return rows;
}

void QuarantineDlg::OnRestore(bool chooseFolder) {
  // Tested before the picker opens, as is the empty selection below, so that nobody chooses a
  // folder for a restore that cannot start.
  if (!control_ || control_->Busy()) return;
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  std::string into;
  if (chooseFolder) {
    if (!picker_.Browse(this, FromBytes(TextOf(HeldText::kRestorePickerTitle, language_)))) return;
    into = picker_.ChosenPath();
    // An empty `into` tells the control to restore to the original paths. A chosen folder that
    // comes back empty must therefore end the call here, or the files would go somewhere the user
    // did not ask for.
    if (into.empty()) return;
  }
  control_->Restore(rows, into);
}

void QuarantineDlg::OnMarkSafe() {
  if (control_) control_->MarkSafe(SelectedRows());
}

void QuarantineDlg::OnDelete() {
  if (control_) control_->Delete(SelectedRows());
}

void QuarantineDlg::OnDropGone() {
  if (control_) control_->DropGone(SelectedRows());
}

void QuarantineDlg::SetSummary(std::string_view text) {
  summary_->setText(FromBytes(text));
  summary_->setToolTip(Qt::convertFromPlainText(summary_->text()));
}

void QuarantineDlg::SetNotes(std::string_view line, std::string_view whole) {
  notes_->setText(FromBytes(line));
  // As plain text: the notes name files, and a name holding a tag must not
  // turn the tooltip into markup.
  notes_->setToolTip(Qt::convertFromPlainText(FromBytes(whole)));
  // Hidden when there is nothing to say, which leaves its room to the list.
  notes_->setVisible(!line.empty());
}

void QuarantineDlg::ShowRows(std::span<const HeldRow> rows) {
  // Deletes the old items and the selection with them, so no item pointer may be kept across a
  // call.
  list_->clear();
  for (const HeldRow& row : rows) {
    QStringList texts;
    for (const std::string& cell : row.cells) texts << FromBytes(cell);
    auto* item = new QTreeWidgetItem(texts);
    // Columns count from 0: 2 is the percent, 3 the original path.
    item->setTextAlignment(2, Qt::AlignCenter);
    // Given as rich text made from the plain text, so that no name (a
    // member's comes from inside the archive) is ever read as markup.
    const QString tip = Qt::convertFromPlainText(FromBytes(row.tip));
    item->setToolTip(2, tip);
    item->setToolTip(3, tip);
    if (row.gone) {
      // An item has no colour for its whole row, so each cell is greyed. The row stays selectable,
      // because dropping its record starts from the selection.
      for (int column = 0; column < kHeldColumnCount; ++column) {
        item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
      }
    }
    list_->addTopLevelItem(item);
  }
  // Runs after the rows are in, as the widths come from their texts. The last column is left out
  // because it stretches: with four columns, 0 to 2 are fitted and 3 takes what remains.
  for (int column = 0; column + 1 < kHeldColumnCount; ++column) list_->resizeColumnToContents(column);
}

// (The controls may still signal while the dialog goes, after control_.)
void QuarantineDlg::EnableCommands(const HeldCommands& on) {
  restore_->setEnabled(on.restore);
  // One flag serves both restores, which differ only in where the files go.
  restoreTo_->setEnabled(on.restore);
  markSafe_->setEnabled(on.markSafe);
  delete_->setEnabled(on.remove);
  drop_->setEnabled(on.drop);
  open_->setEnabled(on.open);
}

bool QuarantineDlg::Confirm(std::string_view text) {
  QMessageBox box(QMessageBox::Question, FromBytes(TextOf(WindowText::kMessageCaption, language_)), FromBytes(text),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setTextFormat(Qt::PlainText);
  // Enter, Esc and the close box all answer No, so only a deliberate Yes confirms.
  box.setDefaultButton(QMessageBox::No);
  // exec() runs an event loop of its own: wakes and other events are still handled while the
  // question is open, so the caller's state can change before the answer comes.
  return box.exec() == QMessageBox::Yes;
}

void QuarantineDlg::ShowMessage(std::string_view text, bool warning) {
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, FromBytes(TextOf(WindowText::kMessageCaption, language_)),
                  FromBytes(text), QMessageBox::Ok, this);
  // The text may name files, and a name must not be read as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace drevlin
