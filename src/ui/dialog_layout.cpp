#include "ui/dialog_layout.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>

namespace drevlin {

QFont DialogFont() {
  const QString face = QString::fromUtf8(kDialogFontFace.data(), static_cast<qsizetype>(kDialogFontFace.size()));
  // Without these, fontconfig may answer "宋体" with a Latin face, or with a
  // Japanese one whose forms differ from simplified Chinese.
  QFont::insertSubstitutions(face, {QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                                    QStringLiteral("WenQuanYi Micro Hei"),
                                    QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("Source Han Sans SC")});
  QFont font(face);
  font.setPointSize(kDialogFontPoints);
  return font;
}

namespace {

// Rounds a * b / c to the nearest integer, as the platform's MulDiv does.
int MulDiv(int a, int b, int c) { return (a * b + c / 2) / c; }

}  // namespace

DialogUnits DialogUnits::Of(const QFont& font) {
  const QFontMetrics metrics(font);
  return {metrics.averageCharWidth(), metrics.height()};
}

int DialogUnits::X(int du) const { return MulDiv(du, averageCharWidth, 4); }
int DialogUnits::Y(int du) const { return MulDiv(du, charHeight, 8); }

QRect DialogUnits::Map(const ControlTemplate& control) const {
  return {X(control.x), Y(control.y), X(control.width), Y(control.height)};
}

QSize DialogUnits::Map(int widthDu, int heightDu) const { return {X(widthDu), Y(heightDu)}; }

int RequiredTextWidth(const QWidget& control, ControlKind kind) {
  const QFontMetrics metrics(control.font());
  switch (kind) {
    case ControlKind::kStatic: {
      const auto* label = qobject_cast<const QLabel*>(&control);
      if (!label || label->text().isEmpty()) return 0;
      return metrics.horizontalAdvance(label->text()) + 2 * label->margin();
    }
    case ControlKind::kButton:
    case ControlKind::kDefaultButton: {
      const auto* button = qobject_cast<const QAbstractButton*>(&control);
      if (!button) return 0;
      // The style's own frame and margins around the label, without the
      // minimum width that styles add to a button's preferred size.
      QStyleOptionButton option;
      option.initFrom(button);
      const QStyle* style = button->style();
      const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
      const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
      const int defaultFrame = kind == ControlKind::kDefaultButton
                                   ? style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button)
                                   : 0;
      return metrics.horizontalAdvance(button->text()) + 2 * (margin + frame + defaultFrame);
    }
    case ControlKind::kListView:
      return 0;
  }
  return 0;
}

}  // namespace drevlin
