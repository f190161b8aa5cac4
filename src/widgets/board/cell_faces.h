#pragma once

#include <QPainter>
#include <QRectF>

#include "puzzle/core/puzzle_types.h"

namespace widgets::detail {

// The digit face: a given's solution upright and bold, a player's digit italic (in the
// error colour when the check is on and it is wrong), fitted to 65 % by 85 % of the cell.
struct LargeDigitContent {
  const puzzle::CellData &data;
  bool showErrors = false;

  void paint(QPainter &p, const QRectF &cell) const;
};

// The candidate face: the candidates on a 3 x 3 grid of tiles, or a small checkerboard
// when the cell has none.
struct SmallDigitsContent {
  const puzzle::CellData &data;

  void paint(QPainter &p, const QRectF &cell) const;
};

}  // namespace widgets::detail
