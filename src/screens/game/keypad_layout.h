#pragma once

#include <QRectF>
#include <QSizeF>

#include <array>
#include <vector>

namespace screens::detail {

// Where a keypad's keys go, in the keypad's own coordinates.
struct KeypadGeometry {
  std::array<QRectF, 9> digits;  // digit 1 first
  std::vector<QRectF> actions;
  double scale = 1;
};

// Nine digit keys in a row above the action row; the scale is the keypad height / 100.
KeypadGeometry portraitKeypad(QSizeF size, int actionCount);
// A 3 x 3 block of digit keys above the action row, centred in the height; the scale is the
// keypad width / 140.
KeypadGeometry landscapeKeypad(QSizeF size, int actionCount);

}  // namespace screens::detail
