#pragma once

#include <QPointF>
#include <QRectF>

namespace widgets {

// Where things sit on the board, shared by the cells and the layers drawn over them.

// Cell index 0..80 inside the cells' frame (inside the board's border): row index / 9,
// column index % 9.
inline QRectF cellRect(const QRectF &cellsFrame, int index) {
  const double w = cellsFrame.width() / 9, h = cellsFrame.height() / 9;
  return QRectF(cellsFrame.left() + (index % 9) * w, cellsFrame.top() + (index / 9) * h, w, h);
}

// The tile of candidate digit 1..9 in a cell: a 1-pixel inset holding a 3 x 3 grid of tiles
// with 1-pixel gaps, digit d at tile row (d - 1) / 3, tile column (d - 1) % 3.
inline QRectF candidateTile(const QRectF &cell, int digit) {
  const int k = digit - 1;
  const double w = (cell.width() - 4) / 3, h = (cell.height() - 4) / 3;
  return QRectF(cell.left() + 1 + (k % 3) * (w + 1), cell.top() + 1 + (k / 3) * (h + 1), w, h);
}

// The centre of candidate digit 1..9 in a cell.
inline QPointF candidateCentre(const QRectF &cell, int digit) {
  return candidateTile(cell, digit).center();
}

}  // namespace widgets
