/*
 * Presents a FindingList to Qt's views without copying it: data() builds its answers from the list
 * at each request, and setData() writes a tick back into it. The list reports its changes through
 * the observer methods, which turn them into the model signals a view depends on. SetList moves
 * the observer from one list to the next; with no list the table has no rows.
 */
#include "ui/result_model.h"

#include <QTextDocument>

#include "dialog/columns.h"
#include "dialog/elide_path.h"
#include "dialog/finding_texts.h"

namespace drevlin {

namespace {

QString FromBytes(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The list view always shows column 0 left-aligned, whatever its format.
Qt::Alignment ColumnAlignment(int column) {
  return column == kColumnPath ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
}

}  // namespace

ResultModel::ResultModel(Language language, QObject* parent) : QAbstractTableModel(parent), language_(language) {}

ResultModel::~ResultModel() {
  // A list that outlives the model would otherwise go on reporting to a destroyed observer.
  if (list_) list_->SetObserver(nullptr);
}

void ResultModel::SetList(FindingList* list) {
  // The reset encloses the swap, so views drop their indexes into the old list and ask for
  // everything anew. The old list is released first, or its changes would still be reported here
  // as the new one's.
  beginResetModel();
  if (list_) list_->SetObserver(nullptr);
  list_ = list;
  if (list_) list_->SetObserver(this);
  endResetModel();
}

int ResultModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so only the invalid root index has rows.
  return parent.isValid() || !list_ ? 0 : list_->Count();
}

int ResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant ResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !list_ || !list_->Valid(index.row())) return {};
  const Finding& finding = list_->At(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return FromBytes(ColumnText(finding, index.column(), language_));
    case Qt::ToolTipRole:
      // Plain text made into markup here: a file or member name holding a
      // tag would otherwise be taken for rich text and shown as another name.
      return Qt::convertFromPlainText(FromBytes(RulesTooltip(finding, language_)));
    case Qt::CheckStateRole:
      // Any value here, even Unchecked, makes the view draw a check box; the other columns must
      // return none.
      if (index.column() != kColumnPath) return {};
      return list_->IsTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(ColumnAlignment(index.column()));
    case kKeptTailRole: {
      if (index.column() != kColumnPath) return {};
      // Computed from the same text that DisplayRole gives, since that is what PathDelegate cuts.
      // npos goes out as -1, which the delegate turns back into npos.
      const std::size_t start = KeptTailStart(finding, ColumnText(finding, kColumnPath, language_));
      return start == std::string_view::npos ? qlonglong{-1} : static_cast<qlonglong>(start);
    }
    default:
      return {};
  }
}

bool ResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != kColumnPath || role != Qt::CheckStateRole) return false;
  // flags() keeps the view's own clicks away from frozen ticks, but setData() can also be called
  // directly, so it refuses them itself.
  if (!list_ || !list_->Valid(index.row()) || list_->TicksFrozen()) return false;
  // RowChanged tells the view.
  list_->SetTicked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
  return true;
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // While a quarantine waits or runs the check boxes show its ticks and take no clicks.
  if (index.column() == kColumnPath && !(list_ && list_->TicksFrozen())) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The range test also guards the index into kResultColumns below.
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) return FromBytes(TextOf(kResultColumns[section].heading, language_));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(ColumnAlignment(section));
  return {};
}

// Each Begin must come before the list alters its rows and its End after, because rowCount() and
// data() read the list live and Qt expects the old state until the change begins.
void ResultModel::BeginReset() { beginResetModel(); }
void ResultModel::EndReset() { endResetModel(); }
// Qt takes the first and last row of the range, so one row is named twice.
void ResultModel::BeginInsert(int row) { beginInsertRows({}, row, row); }
void ResultModel::EndInsert() { endInsertRows(); }
void ResultModel::BeginRemove(int row) { beginRemoveRows({}, row, row); }
void ResultModel::EndRemove() { endRemoveRows(); }

void ResultModel::RowChanged(int row) { emit dataChanged(index(row, 0), index(row, kColumnCount - 1)); }

void ResultModel::TicksFrozenChanged() {
  // Qt has no signal for changed flags; this one makes the view draw the check boxes again. An
  // empty table is skipped, as its last row would be -1.
  if (rowCount() > 0) emit dataChanged(index(0, kColumnPath), index(rowCount() - 1, kColumnPath), {Qt::CheckStateRole});
}

}  // namespace drevlin
