#include "ui/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace drevlin {

QPixmap AppIconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 32.0, size / 32.0);

  // The shield, drawn on a 32 x 32 grid.
  QPainterPath shield;
  shield.moveTo(16, 1.5);
  shield.lineTo(29, 6);
  shield.cubicTo(29, 18, 24, 26, 16, 30.5);
  shield.cubicTo(8, 26, 3, 18, 3, 6);
  shield.closeSubpath();
  painter.setPen(QPen(QColor(0x0b, 0x3d, 0x91), 1.5));
  painter.setBrush(QColor(0x1e, 0x6f, 0xd9));
  painter.drawPath(shield);

  // The magnifying glass: a white lens and a handle.
  painter.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(QColor(0xd6, 0xe8, 0xff));
  painter.drawEllipse(QPointF(14, 13), 5.5, 5.5);
  painter.drawLine(QPointF(18, 17.5), QPointF(22.5, 22.5));
  return pixmap;
}

QIcon AppIcon() {
  // The sizes title bars, task bars and switchers ask for, so that none is
  // scaled up from a smaller drawing.
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64}) icon.addPixmap(AppIconPixmap(size));
  return icon;
}

}  // namespace drevlin
