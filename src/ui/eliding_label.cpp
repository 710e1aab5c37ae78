/*
 * Elides the label's text afresh at each paint, from the current width, so text() stays whole and
 * a resize needs no bookkeeping.
 */
#include "ui/eliding_label.h"

#include <QPainter>
#include <QStyle>

namespace drevlin {

QString ElidingLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void ElidingLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // QLabel's own painting is never called, so a frame, pixmap or rich text would not be drawn.
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), ShownText(),
                        foregroundRole());
}

}  // namespace drevlin
