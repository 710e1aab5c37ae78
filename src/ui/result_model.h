#pragma once

#include <QAbstractTableModel>

#include "scan/finding_list.h"
#include "text/language.h"

namespace drevlin {

// One scan's findings as a Qt table: follows every change of the list and
// lets the user tick rows. The list stays the only store of findings; the
// model keeps no copy and makes the display texts as it is asked for them.
// Paths are the file system's bytes: they are shown as UTF-8 and never
// converted back. Hovering a row shows the rules that fired.
class ResultModel : public QAbstractTableModel, private FindingListObserver {
 public:
  // The texts are in `language`.
  // The byte offset in the path column's text (as UTF-8) from which a cut
  // keeps the tail whole (KeptTailStart), or -1.
  static constexpr int kKeptTailRole = Qt::UserRole + 1;

  explicit ResultModel(Language language = Language::kChinese, QObject* parent = nullptr);
  ~ResultModel() override;

  // Shows and follows `list` from now on (null: nothing). The list must
  // outlive its being shown, or be replaced first.
  void SetList(FindingList* list);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  void BeginReset() override;
  void EndReset() override;
  void BeginInsert(int row) override;
  void EndInsert() override;
  void BeginRemove(int row) override;
  void EndRemove() override;
  void RowChanged(int row) override;
  void TicksFrozenChanged() override;

  const Language language_;
  FindingList* list_ = nullptr;
};

}  // namespace drevlin
