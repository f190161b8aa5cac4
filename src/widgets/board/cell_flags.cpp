/*
 * Turns the selection, the keypad digit and the hint state into flags for each cell, and a cell's
 * flags into its background colour. highlightDigit settles the one digit to tint, and cellFlags
 * compares each cell with that digit and with the selection. cellBackground then shades a group
 * colour by the resulting flags. The functions keep no state between calls, so the same input
 * gives the same result.
 */
#include "widgets/board/cell_flags.h"

#include <algorithm>

#include "theme/app_theme.h"

namespace widgets {

int highlightDigit(const BoardFlagsInput &input) {
  const int s = input.selectedCell;
  const bool selected = s >= 0 && s < puzzle::kCellCount;
  int digit = 0;
  if (selected) {
    if (const auto &cell = input.cells[static_cast<size_t>(s)])
      digit = cell->given ? cell->solution : cell->userDigit;
  }
  if (!input.cellHighlighting || input.hintShown) return 0;
  // The keypad's digit counts only without a selection: selecting an empty cell yields 0, even
  // while a keypad digit is set.
  if (!selected && input.highlightedDigit >= 1) return input.highlightedDigit;
  return digit;
}

std::array<CellFlags, puzzle::kCellCount> cellFlags(const BoardFlagsInput &input) {
  std::array<CellFlags, puzzle::kCellCount> flags;
  const int s = input.selectedCell;
  const int digit = highlightDigit(input);
  for (int i = 0; i < puzzle::kCellCount; ++i) {
    CellFlags &f = flags[static_cast<size_t>(i)];
    f.isSelected = i == s;
    // An empty areNeighbors would throw if called, so it is tested first; s >= 0 keeps the "no
    // selection" index from reaching it.
    f.isNeighbor =
        !input.hintShown && i != s && s >= 0 && input.areNeighbors && input.areNeighbors(i, s);
    const auto &cell = input.cells[static_cast<size_t>(i)];
    // Without the digit >= 1 test, empty cells, whose userDigit is 0, would match when there is no
    // highlight digit.
    f.isSameDigit = digit >= 1 && i != s && cell &&
                    (cell->userDigit == digit || (cell->given && cell->solution == digit));
  }
  return flags;
}

int cellColorIndex(const std::vector<int> &colorMap, int group) {
  if (group < 0 || static_cast<size_t>(group) >= colorMap.size()) return 0;
  return std::clamp(colorMap[static_cast<size_t>(group)], 0, 3);
}

QColor mixColors(const QColor &a, const QColor &b, double t) {
  // For example, 0.2 toward 1.0 with t = 0.3 gives 0.44.
  const auto lerp = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
  return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                          lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}

QColor cellBackground(const QColor &base, const CellFlags &flags, bool dimsOthers,
                      const CellShades &shades) {
  // The order sets the priority: selection beats the same-digit tint, which beats dimming.
  if (flags.isSelected) {
    const QColor hsl = base.toHsl();
    // Capped because fromHslF takes saturations up to 1: 0.9 becomes 1.0, not 1.15.
    const float saturation = std::clamp(hsl.hslSaturationF() + 0.25f, 0.0f, 1.0f);
    const QColor brighter =
        QColor::fromHslF(hsl.hslHueF(), saturation, hsl.lightnessF(), hsl.alphaF());
    return mixColors(brighter, Qt::white, 0.3);
  }
  if (flags.isSameDigit) return mixColors(base, shades.sameDigitCell, theme::kSameDigitShare);
  if (!flags.isNeighbor && dimsOthers)
    return mixColors(base, shades.dimTarget, theme::kDimmedShare);
  return base;
}

}  // namespace widgets
