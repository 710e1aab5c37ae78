#pragma once

#include <QAbstractTableModel>

#include "results/result_list.h"

namespace drevlin {

// The result list as a Qt table: follows every change of the ResultList and
// lets the user tick rows. The list itself stays the only store of findings;
// the model keeps no copy. Paths are the file system's bytes: they are shown
// as UTF-8 and never converted back.
class ResultModel : public QAbstractTableModel, private ResultListObserver {
 public:
  explicit ResultModel(ResultList& list, QObject* parent = nullptr);
  ~ResultModel() override;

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
  void BeginMove(int from, int to) override;
  void EndMove() override;
  void RowChanged(int row) override;

  ResultList& list_;
  // Whether the move under way was announced as a move (else as a reset).
  bool moving_ = false;
};

}  // namespace drevlin
