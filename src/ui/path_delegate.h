#pragma once

#include <QStyledItemDelegate>

namespace drevlin {

// The result list's path column: a path too long for it is cut as both
// windows cut it (ElidePath): its start and its file name stay, and a
// member keeps its archive's name with it ("/home/v/Do…setup.zip!bin/x.exe").
class PathDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The text the cell of `index` shows in `option`'s rectangle.
  QString ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  // Cuts `option`'s text to the room its style leaves it.
  static void Fit(QStyleOptionViewItem& option, const QModelIndex& index);
};

}  // namespace drevlin
