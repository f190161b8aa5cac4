/*
 * Lays out square tiles for a page width and works out the scroll offset that reveals a card.
 */
#include "screens/album/card_geometry.h"

#include <algorithm>
#include <cmath>

namespace screens::detail {

CardGeometry CardGeometry::forPage(int pageWidth) {
  const int w = std::max(0, pageWidth - 2 * kPadding);
  // Rounding up gives the fewest columns whose tiles stay within kMaxTile: page width 632 leaves
  // 600, 612 / 212 rounds up to 3, and the tiles are 192 wide.
  const int columns = std::clamp(
      static_cast<int>(std::ceil((w + kGap) / static_cast<double>(kMaxTile + kGap))), 1, 100);
  const double tile = std::max(0.0, (w - (columns - 1) * kGap) / static_cast<double>(columns));
  return {w, columns, tile};
}

double CardGeometry::height(int count) const {
  if (count <= 0) return 2 * kPadding;
  // Rounds up, so 7 cards in 3 columns take 3 rows.
  const int rows = (count + columns - 1) / columns;
  return rows * tile + (rows - 1) * kGap + 2 * kPadding;
}

std::optional<int> ensureVisibleTarget(const CardGeometry &grid, int index, int offset,
                                       int viewHeight, int maxOffset) {
  const double top = grid.top(index);
  const double bottom = grid.bottom(index);
  double target;
  if (top < offset) {
    target = top;
  } else if (bottom > offset + viewHeight) {
    target = bottom - viewHeight;
  } else {
    return std::nullopt;
  }
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
  return std::clamp(static_cast<int>(std::lround(target)), 0, std::max(0, maxOffset));
}

}  // namespace screens::detail
