#pragma once

#include <QLineF>
#include <QPainter>
#include <QRectF>

namespace widgets {

// An upright or level line `width` logical pixels wide as a box on whole device pixels of
// the painter, at least one device pixel wide: filled without antialiasing it shows its own
// colour instead of a blend with what lies on either side.
QRectF pixelBox(const QPainter &painter, const QLineF &line, qreal width);

// Fills the boxes of the lines in `color`.
void fillPixelLines(QPainter &painter, const QVector<QLineF> &lines, qreal width,
                    const QColor &color);

}  // namespace widgets
