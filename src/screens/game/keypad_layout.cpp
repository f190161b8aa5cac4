/*
 * Turns a keypad's size into key rectangles by plain arithmetic: each layout derives one unit from
 * the height or the width, sizes everything from it and shares rowOfKeys for its single rows.
 */
#include "screens/game/keypad_layout.h"

#include <algorithm>

namespace screens::detail {

namespace {

// Equal keys across [left, left + width) with gaps between them.
std::vector<QRectF> rowOfKeys(double left, double top, double width, double height, int count,
                              double gap) {
  std::vector<QRectF> keys;
  if (count <= 0) return keys;
  // The gaps come off first and the rest is shared: width 128, 4 keys, gap 4 gives (128 - 12) / 4
  // = 29 each. Clamped, so that a narrow keypad gives empty keys, not negative ones.
  const double keyWidth = std::max(0.0, (width - (count - 1) * gap) / count);
  for (int i = 0; i < count; ++i)
    keys.emplace_back(left + i * (keyWidth + gap), top, keyWidth, std::max(0.0, height));
  return keys;
}

}  // namespace

KeypadGeometry portraitKeypad(QSizeF size, int actionCount) {
  KeypadGeometry g;
  const double x = size.height() / 100;
  g.scale = x;
  const double width = size.width() - 12;
  // At height 200, x is 2 and rows 168: digits take 88, actions 80.
  const double rows = std::max(0.0, size.height() - 4 * x - 8 * x - 4 * x);
  const double digitHeight = rows * 11 / 21;
  const double actionHeight = rows * 10 / 21;
  const auto digits = rowOfKeys(6, 4 * x, width, digitHeight, 9, 3 * x);
  std::copy(digits.begin(), digits.end(), g.digits.begin());
  g.actions = rowOfKeys(6, 4 * x + digitHeight + 4 * x, width, actionHeight, actionCount, 4 * x);
  return g;
}

KeypadGeometry landscapeKeypad(QSizeF size, int actionCount) {
  KeypadGeometry g;
  const double s = size.width() / 140;
  g.scale = s;
  const double inner = std::max(0.0, size.width() - 12 * s);
  const double share = std::max(0.0, (inner - 8 * s) / 3);
  const double keyHeight = share * 3 / 4;
  // At width 140, s is 1: share 40, keyHeight 30, column 90 + 8 + 6 + 32 = 136.
  const double column = 3 * keyHeight + 2 * 4 * s + 6 * s + 32 * s;
  const double top = (size.height() - column) / 2;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      g.digits[3 * r + k] =
          QRectF(6 * s + k * (share + 4 * s), top + r * (keyHeight + 4 * s), share, keyHeight);
  g.actions =
      rowOfKeys(6 * s, top + 3 * keyHeight + 8 * s + 6 * s, inner, 32 * s, actionCount, 4 * s);
  return g;
}

}  // namespace screens::detail
