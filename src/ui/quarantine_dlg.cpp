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

#include "dialog/quarantine_view.h"
#include "scan/quarantine_vault.h"
#include "ui/folder_picker.h"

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
  QPushButton* restore = AddButton(buttons, kTextRestore, this);
  QPushButton* restoreTo = AddButton(buttons, kTextRestoreTo, this);
  QPushButton* open = AddButton(buttons, kTextOpenQuarantine, this);
  buttons->addStretch(1);
  QPushButton* close = AddButton(buttons, kTextClose, this);
  layout->addLayout(buttons);

  // Restoring needs a selection; opening needs a folder.
  const auto update = [this, restore, restoreTo, open] {
    const bool selected = !list_->selectedItems().isEmpty();
    restore->setEnabled(selected);
    restoreTo->setEnabled(selected);
    open->setEnabled(!folder_.empty());
  };
  connect(list_, &QTreeWidget::itemSelectionChanged, this, update);
  connect(order_, &QComboBox::currentIndexChanged, this, [this, update] {
    Refresh();
    update();
  });
  connect(restore, &QPushButton::clicked, this, [this, update] {
    OnRestore(false);
    update();
  });
  connect(restoreTo, &QPushButton::clicked, this, [this, update] {
    OnRestore(true);
    update();
  });
  connect(open, &QPushButton::clicked, this, [this] {
    if (!folder_.empty()) openFolder_(folder_);
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  resize(720, 360);
  Refresh();
  update();
}

void QuarantineDlg::Refresh() {
  const QuarantineListing listing = ListQuarantined();
  folder_ = listing.folder.empty() ? QuarantineFolder().value_or(std::string()) : listing.folder;
  summary_->setText(FromBytes(HeldSummaryText(listing)));
  shown_ = SortedHeld(listing.held, order_->currentIndex() == 0 ? HeldOrder::kPercent : HeldOrder::kNewest);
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
}

void QuarantineDlg::OnRestore(bool chooseFolder) {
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
  const RestoreRun run = RestoreQuarantined(names, into);
  Refresh();
  QMessageBox box(run.Failed() > 0 || run.error ? QMessageBox::Warning : QMessageBox::NoIcon,
                  QCoreApplication::applicationName(), FromBytes(RestoreResultText(run)), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace drevlin
