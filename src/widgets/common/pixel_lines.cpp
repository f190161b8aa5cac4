/*
 * Snaps lines to the device pixel grid by mapping them to device space, rounding there and mapping
 * the box back. The result is in logical units because the painter applies its transform again
 * when filling.
 */
#include "widgets/common/pixel_lines.h"

#include <algorithm>
#include <cmath>

namespace widgets {

QRectF pixelBox(const QPainter &painter, const QLineF &line, qreal width) {
  const QTransform toDevice = painter.deviceTransform();
  const QLineF d = toDevice.map(line);
  const qreal ratio = std::max(std::abs(toDevice.m11()), std::abs(toDevice.m22()));
  // Width 1 at ratio 1.5 rounds to 2 device pixels; a line at device x 15 then covers 14 to 16.
  const qreal n = std::max<qreal>(1, std::round(width * ratio));
  QRectF box;
  // The longer extent decides the direction; the position across comes from the first end point
  // alone.
  if (std::abs(d.dx()) < std::abs(d.dy())) {
    const qreal top = std::round(std::min(d.y1(), d.y2()));
    const qreal bottom = std::round(std::max(d.y1(), d.y2()));
    box = QRectF(std::round(d.x1() - n / 2), top, n, bottom - top);
  } else {
    const qreal left = std::round(std::min(d.x1(), d.x2()));
    const qreal right = std::round(std::max(d.x1(), d.x2()));
    box = QRectF(left, std::round(d.y1() - n / 2), right - left, n);
  }
  return toDevice.inverted().mapRect(box);
}

void fillPixelLines(QPainter &painter, const QVector<QLineF> &lines, qreal width,
                    const QColor &color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const QLineF &line : lines) painter.fillRect(pixelBox(painter, line, width), color);
  painter.restore();
}

}  // namespace widgets
