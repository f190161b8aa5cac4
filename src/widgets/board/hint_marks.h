#pragma once

#include <QRectF>
#include <QSizeF>

#include <vector>

#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"
#include "puzzle/hints/hint_explanation.h"

namespace widgets {

// Something the hint drawing points at (a cell with what is drawn in it, the box of an
// arrow) and how much it matters that it stays in sight: the cell to fill or correct and
// the candidates to erase weigh most, the chain and the beat's candidates next.
struct HintMark {
  QRectF rect;
  int weight = 1;
};

inline constexpr int kMarkTarget = 4;
inline constexpr int kMarkChain = 2;
inline constexpr int kMarkContext = 1;

// What the hint drawing marks over a board whose cells fill (0, 0, board): every link and
// elimination of the step whatever beat shows, and the beat's own candidates, so that the
// marks change little while the step player runs. The houses' wash is no mark.
std::vector<HintMark> hintMarks(const puzzle::Hint &hint, const puzzle::GameCells &cells,
                                const puzzle::ExplanationStep *step, const QSizeF &board,
                                bool hintArrows);

}  // namespace widgets
