#pragma once

#include <QColor>

#include <array>
#include <functional>
#include <vector>

#include "puzzle/core/puzzle_types.h"

namespace widgets {

// What the board works out for each cell on every rebuild.
struct CellFlags {
  bool isSelected = false;
  bool isNeighbor = false;   // sees the selected cell
  bool isSameDigit = false;  // holds the highlight digit

  bool operator==(const CellFlags &) const = default;
};

// The game state the flags depend on.
struct BoardFlagsInput {
  const puzzle::GameCells &cells;
  int selectedCell = -1;
  int highlightedDigit = 0;  // from the keypad, 0 for none
  bool hintShown = false;
  bool cellHighlighting = true;
  std::function<bool(int, int)> areNeighbors;
};

// The digit whose cells are tinted, or 0: the selected cell's digit (its solution for a
// given), else with nothing selected the keypad's digit; none with highlighting off or a
// hint on screen.
int highlightDigit(const BoardFlagsInput &input);

std::array<CellFlags, puzzle::kCellCount> cellFlags(const BoardFlagsInput &input);

// The group colour index of a cell: the colour map's entry for its group, clamped to 0..3;
// 0 when the map has no entry for the group.
int cellColorIndex(const std::vector<int> &colorMap, int group);

// Straight per-channel interpolation from a toward b, alpha included.
QColor mixColors(const QColor &a, const QColor &b, double t);

// The colours a cell background is shaded with.
struct CellShades {
  QColor sameDigitCell;
  QColor dimTarget;
};

// A cell's background from its group colour: selected brightened, same digit tinted, and,
// while something is selected or highlighted (dimsOthers), every other non-neighbour dimmed.
QColor cellBackground(const QColor &base, const CellFlags &flags, bool dimsOthers,
                      const CellShades &shades);

}  // namespace widgets
