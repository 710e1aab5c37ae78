#include "ui/quarantine_dlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialog/dialog_texts.h"
#include "dialog/quarantine_view.h"
#include "scan/quarantine_vault.h"
#include "ui/folder_picker.h"
#include "ui/window_wake.h"

namespace drevlin {

namespace {

QString FromBytes(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPushButton* AddButton(QHBoxLayout* row, std::string_view text, QWidget* parent) {
  auto* button = new QPushButton(FromBytes(text), parent);
  button->setAutoDefault(false);
  row->addWidget(button);
  return button;
}

}  // namespace

QuarantineDlg::QuarantineDlg(QWidget* parent, CFolderPicker& picker, std::function<void(const std::string&)> openFolder)
    : QDialog(parent), picker_(picker), openFolder_(std::move(openFolder)) {
  setWindowTitle(FromBytes(kTextQuarantineTitle));
  setObjectName(QStringLiteral("quarantineView"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  summary_ = new QLabel(this);
  summary_->setTextFormat(Qt::PlainText);
  top->addWidget(summary_, 1);
  order_ = new QComboBox(this);
  order_->addItem(FromBytes(kTextByPercent));
  order_->addItem(FromBytes(kTextByTime));
  top->addWidget(order_);
  layout->addLayout(top);

  list_ = new QTreeWidget(this);
  list_->setColumnCount(kHeldColumnCount);
  QStringList headings;
  for (const std::string_view heading : kHeldHeadings) headings << FromBytes(heading);
  list_->setHeaderLabels(headings);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->header()->setStretchLastSection(true);
  layout->addWidget(list_, 1);

  auto* buttons = new QHBoxLayout;
  restore_ = AddButton(buttons, kTextRestore, this);
  restoreTo_ = AddButton(buttons, kTextRestoreTo, this);
  open_ = AddButton(buttons, kTextOpenQuarantine, this);
  buttons->addStretch(1);
  QPushButton* close = AddButton(buttons, kTextClose, this);
  layout->addLayout(buttons);

  connect(list_, &QTreeWidget::itemSelectionChanged, this, &QuarantineDlg::UpdateButtons);
  // The order is the one last read, sorted anew: nothing to wait for.
  connect(order_, &QComboBox::currentIndexChanged, this, &QuarantineDlg::ShowHeld);
  connect(restore_, &QPushButton::clicked, this, [this] { OnRestore(false); });
  connect(restoreTo_, &QPushButton::clicked, this, [this] { OnRestore(true); });
  connect(open_, &QPushButton::clicked, this, [this] {
    if (!folder_.empty()) openFolder_(folder_);
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  wake_ = new WindowWake([this] { OnWake(); }, this);
  work_ = std::make_unique<HeldWork>([wake = wake_] { wake->Wake(); });
  folder_ = QuarantineFolder().value_or(std::string());
  resize(720, 360);
  Refresh();
}

QuarantineDlg::~QuarantineDlg() {
  // Ends a wait for another Drevlin, with nothing restored, before the
  // controls the worker reports to go.
  work_.reset();
}

void QuarantineDlg::Refresh() {
  if (!work_ || work_->Busy()) return;  // the run under way reads it when it ends
  summary_->setText(FromBytes(kTextHeldReading));
  if (!work_->List()) summary_->setText(FromBytes(kTextHeldNoThread));
  UpdateButtons();
}

void QuarantineDlg::OnRestore(bool chooseFolder) {
  if (!work_ || work_->Busy()) return;
  std::vector<std::string> names;
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    if (list_->topLevelItem(row)->isSelected()) names.push_back(shown_[static_cast<std::size_t>(row)].stored);
  }
  if (names.empty()) return;
  std::string into;
  if (chooseFolder) {
    if (!picker_.Browse(this, FromBytes(kTextRestorePickerTitle))) return;
    into = picker_.ChosenPath();
    if (into.empty()) return;
  }
  if (!work_->Restore(std::move(names), std::move(into))) summary_->setText(FromBytes(kTextHeldNoThread));
  UpdateButtons();
}

void QuarantineDlg::OnWake() {
  if (!work_) return;  // closing
  for (HeldWork::Outcome& outcome : work_->Take()) {
    if (outcome.waiting) summary_->setText(FromBytes(kTextHeldWaiting));
    if (outcome.restore) restored_ = std::move(outcome.restore);
    if (outcome.listing) {
      const QuarantineListing& listing = *outcome.listing;
      if (!listing.folder.empty()) folder_ = listing.folder;
      summary_->setText(FromBytes(HeldSummaryText(listing)));
      held_ = listing.held;
      ShowHeld();
    }
  }
  UpdateButtons();
  // The box once the list shows what is left; nothing runs behind it.
  if (restored_ && !work_->Busy()) {
    const RestoreRun run = std::move(*restored_);
    restored_.reset();
    QMessageBox box(run.Failed() > 0 || run.error ? QMessageBox::Warning : QMessageBox::Information,
                    FromBytes(kMessageCaption), FromBytes(RestoreResultText(run)), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
}

void QuarantineDlg::ShowHeld() {
  shown_ = SortedHeld(held_, order_->currentIndex() == 0 ? HeldOrder::kPercent : HeldOrder::kNewest);
  list_->clear();
  for (const QuarantineRecord& record : shown_) {
    QStringList texts;
    for (int column = 0; column < kHeldColumnCount; ++column) texts << FromBytes(HeldColumnText(record, column));
    auto* item = new QTreeWidgetItem(texts);
    item->setTextAlignment(2, Qt::AlignCenter);
    item->setToolTip(3, texts[3]);
    list_->addTopLevelItem(item);
  }
  for (int column = 0; column + 1 < kHeldColumnCount; ++column) list_->resizeColumnToContents(column);
  UpdateButtons();
}

// Restoring needs a selection and no run under way; opening needs a folder.
// (The controls may still signal while the dialog goes, after work_.)
void QuarantineDlg::UpdateButtons() {
  const bool ready = !list_->selectedItems().isEmpty() && work_ && !work_->Busy();
  restore_->setEnabled(ready);
  restoreTo_->setEnabled(ready);
  open_->setEnabled(!folder_.empty());
}

}  // namespace drevlin
