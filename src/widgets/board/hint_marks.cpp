/*
 * Lists the rectangles that a hint's drawing occupies, each with a weight for its importance, and
 * draws nothing itself. hintMarks walks the mistake or the technique in the painter's terms and
 * takes candidate centres and cell sides from the painter's own functions. The arrows' boxes are
 * computed here, so they must follow any change to the painter's curve.
 */
#include "widgets/board/hint_marks.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

#include "widgets/board/cell_geometry.h"
#include "widgets/board/hint_highlight_painter.h"

namespace widgets {

namespace {

bool validCell(int cell) { return cell >= 0 && cell < 81; }
bool validCandidate(const puzzle::HintCandidate &c) {
  return validCell(c.cell) && c.digit >= 1 && c.digit <= 9;
}

// The box of the painter's curve from p0 to p1 (inside the triangle with its control
// point) with its head and end rings.
QRectF arrowBox(const QPointF &p0, const QPointF &p1, double tile) {
  const double dx = p1.x() - p0.x(), dy = p1.y() - p0.y();
  const double len = std::hypot(dx, dy);
  QPointF control = (p0 + p1) / 2;
  // The same control point as in drawArrow. Under 2 pixels no curve is drawn, so the midpoint is
  // enough and the division is avoided.
  if (len >= 2) control += QPointF(dy, -dx) * (std::clamp(0.18 * len, 4.0, 18.0) / len);
  const double left = std::min({p0.x(), p1.x(), control.x()});
  const double right = std::max({p0.x(), p1.x(), control.x()});
  const double top = std::min({p0.y(), p1.y(), control.y()});
  const double bottom = std::max({p0.y(), p1.y(), control.y()});
  // Room for the head's half width of 3 or for the rings, of which 0.62 of the tile is the largest
  // share: 7.44 for a tile of 12.
  const double reach = std::max(3.0, 0.62 * tile);
  return QRectF(left, top, right - left, bottom - top).adjusted(-reach, -reach, reach, reach);
}

}  // namespace

std::vector<HintMark> hintMarks(const puzzle::Hint &hint, const puzzle::GameCells &cells,
                                const puzzle::ExplanationStep *step, const QSizeF &board,
                                bool hintArrows) {
  std::vector<HintMark> marks;
  if (board.width() <= 0 || board.height() <= 0) return marks;
  const QRectF frame(QPointF(0, 0), board);
  // Cells off the board add nothing. A cell named more than once is listed each time, possibly
  // with different weights.
  const auto markCell = [&](int cell, int weight) {
    if (validCell(cell)) marks.push_back({cellRect(frame, cell), weight});
  };
  // A mistake has a single mark, whatever else the hint holds.
  if (hint.mistake) {
    markCell(hint.mistake->cell, kMarkTarget);
    return marks;
  }
  if (!hint.technique) return marks;
  const puzzle::HintTechnique &technique = *hint.technique;
  if (technique.placement) markCell(technique.placement->cell, kMarkTarget);
  for (const puzzle::HintCandidate &c : technique.pattern) markCell(c.cell, kMarkContext);
  if (step != nullptr) {
    for (const puzzle::HintCandidate &c : step->highlight) markCell(c.cell, kMarkChain);
  }
  // A placement shows its houses, pattern and target alone.
  if (technique.steps.empty()) return marks;

  const double tile = detail::candidateTile(board);
  const auto centre = [&](const puzzle::HintCandidate &c) {
    return detail::smallDigitCenter(board, c.cell, c.digit);
  };
  for (const puzzle::HintCandidate &c : technique.chain) markCell(c.cell, kMarkChain);
  if (hintArrows) {
    for (size_t i = 0; i + 1 < technique.chain.size(); ++i) {
      const puzzle::HintCandidate &from = technique.chain[i], &to = technique.chain[i + 1];
      if (validCandidate(from) && validCandidate(to))
        marks.push_back({arrowBox(centre(from), centre(to), tile), kMarkContext});
    }
  }
  for (const puzzle::HintStep &s : technique.steps) {
    // A step with an invalid target is dropped together with its sources, as in the painter.
    if (!validCandidate(s.target)) continue;
    markCell(s.target.cell, kMarkTarget);
    const QPointF target = centre(s.target);
    for (const puzzle::HintCandidate &source : s.sources) {
      if (source == s.target || !validCandidate(source)) continue;
      markCell(source.cell, kMarkContext);
      if (!hintArrows) continue;
      // validCandidate has just limited the cell to 0 to 80, so the index is in range. The cell
      // may still have no data and then counts as not given.
      const auto &data = cells[static_cast<size_t>(source.cell)];
      const bool given = data && data->given == 1;
      const QPointF start =
          given ? detail::cellSideMid(board, source.cell, target) : centre(source);
      marks.push_back({arrowBox(start, target, tile), kMarkContext});
    }
  }
  return marks;
}

}  // namespace widgets
