#pragma once

#include <optional>

namespace screens::detail {

// The game list's grid: 16 px around it, square tiles of at most 200 px, 12 px between.
struct CardGeometry {
  static constexpr int kPadding = 16;
  static constexpr int kGap = 12;
  static constexpr int kMaxTile = 200;

  int width;    // the grid's width inside its padding
  int columns;  // 1 to 100
  double tile;  // the side of a tile

  static CardGeometry forPage(int pageWidth);
  int rowOf(int index) const { return index / columns; }
  double top(int index) const { return rowOf(index) * (tile + kGap) + kPadding; }
  double bottom(int index) const { return top(index) + tile; }
  double left(int index) const { return kPadding + (index % columns) * (tile + kGap); }
  double height(int count) const;
};

// The scroll offset that brings the card into view, or none when it is fully shown: its
// top when it lies above the view, its bottom at the view's end when below; kept within
// 0 and maxOffset.
std::optional<int> ensureVisibleTarget(const CardGeometry &grid, int index, int offset,
                                       int viewHeight, int maxOffset);

}  // namespace screens::detail
