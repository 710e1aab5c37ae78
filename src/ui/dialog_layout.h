#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

#include "dialog/dialog_texts.h"

class QWidget;

namespace drevlin {

// The dialog's font: 9-point "宋体"; where that face is absent the system's
// CJK face stands in, so simplified Chinese keeps its proper glyph forms.
QFont DialogFont();

// Dialog units of one font: a horizontal unit is a quarter of the average
// character width, a vertical unit an eighth of the character height.
struct DialogUnits {
  int averageCharWidth;
  int charHeight;

  static DialogUnits Of(const QFont& font);
  int X(int du) const;
  int Y(int du) const;
  QRect Map(const ControlTemplate& control) const;
  QSize Map(int widthDu, int heightDu) const;
};

// The width in pixels that `control` needs to show its whole text in its
// current font and style (0 for a control that shows no fixed text).
int RequiredTextWidth(const QWidget& control, ControlKind kind);

}  // namespace drevlin
