/*
 * Cuts the path column's text to the width its cell has before the style draws it. Qt calls
 * initStyleOption for a cell, which fills the option from the model and then lets Fit shorten the
 * text in it. ShownText takes the same path, so it returns the text that is painted.
 */
#include "ui/path_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

#include <string>
#include <string_view>

#include "dialog/elide_path.h"
#include "ui/result_model.h"

namespace drevlin {

namespace {

QString FromBytes(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString PathDelegate::ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem shown = option;
  initStyleOption(&shown, index);
  return shown.text;
}

void PathDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The base call must come first: Fit measures with the font, the check box and the text that it
  // put into the option.
  Fit(*option, index);
}

void PathDelegate::Fit(QStyleOptionViewItem& option, const QModelIndex& index) {
  // Without a rectangle there is no width to cut to, so the text stays whole.
  if (option.rect.isEmpty() || !option.features.testFlag(QStyleOptionViewItem::HasDisplay)) return;
  const QWidget* widget = option.widget;
  const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  // The room the style leaves the text beside the check box, less the
  // margins it draws the text in.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).width() - 2 * margin;
  if (width <= 0) return;
  // ElidePath and the kept-tail offset both count UTF-8 bytes, not QString's UTF-16 units, so the
  // text is cut as bytes and each part is turned back into a QString only to be measured.
  const QByteArray text = option.text.toUtf8();
  const qlonglong keep = index.data(ResultModel::kKeptTailRole).toLongLong();
  const QFontMetrics metrics(option.font);
  const std::string fitted = ElidePath(
      std::string_view(text.constData(), static_cast<std::size_t>(text.size())), width,
      [&metrics](std::string_view part) { return metrics.horizontalAdvance(FromBytes(part)); },
      keep >= 0 ? static_cast<std::size_t>(keep) : std::string_view::npos);
  option.text = FromBytes(fitted);
}

}  // namespace drevlin
