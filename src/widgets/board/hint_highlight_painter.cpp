/*
 * Draws the hint over the board: a wash over its houses, frames round pattern and target cells,
 * then rings, slashes and arrows on candidates. attachHintLayer gives the grid a callback that,
 * while the engine has a hint, builds a HintHighlightPainter from the engine's hint, cells and
 * beat and hands it to HintLayerPicture. That keeps the last drawing as an image and runs paint
 * again when the new painter or its surroundings differ. Inside the painter, coordinates start at
 * the upper-left corner of the cells' frame; the image is moved to its place on the board at the
 * end.
 */
#include "widgets/board/hint_highlight_painter.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "models/app_settings.h"
#include "puzzle/core/technique_ids.h"
#include "puzzle/game/puzzle_engine.h"
#include "theme/app_theme.h"
#include "widgets/board/cell_geometry.h"
#include "widgets/board/puzzle_grid.h"

namespace widgets {

namespace detail {

namespace {

using puzzle::HintCandidate;
using puzzle::HintHouse;
using puzzle::HintHouseType;
using puzzle::HintTechnique;

constexpr QRgb kExplanationRing = 0xFFFFB300;

// Cell numbers run from 0 to 80, row by row. A hint's cells and digits are tested here before they
// reach the geometry or index the cells; what fails is left undrawn.
bool validCell(int cell) { return cell >= 0 && cell < 81; }
bool validCandidate(const HintCandidate &c) {
  return validCell(c.cell) && c.digit >= 1 && c.digit <= 9;
}

using theme::withAlpha;

// Places the frame at the origin. The inner name hides the outer function, so the call has to be
// qualified.
QRectF cellRect(const QSizeF &board, int cell) {
  return widgets::cellRect(QRectF(QPointF(0, 0), board), cell);
}

QPen strokePen(const QColor &color, double width, Qt::PenCapStyle cap = Qt::SquareCap) {
  QPen pen(color, width);
  pen.setCapStyle(cap);
  return pen;
}

void strokeCircle(QPainter &painter, const QPointF &center, double radius, const QPen &pen) {
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(center, radius, radius);
}

void strokeLine(QPainter &painter, const QPointF &from, const QPointF &to, const QPen &pen) {
  painter.setPen(pen);
  painter.drawLine(from, to);
}

// A ring's radius around a candidate: `share` of the tile, but never so large that the ring
// with its stroke reaches past the tile's pixel of margin, so that a corner candidate's
// ring stays inside its cell.
double ringRadius(double tile, double share, double penWidth) {
  // The stroke reaches half its width beyond the radius, so the second bound keeps its outer edge
  // within 0.5 * tile + 1. With a tile of 12, a share of 0.62 and a pen of 2.6, 7.44 is cut to 6 +
  // 1 - 1.3 = 5.7. The floor of 1 covers tiny boards, whose tile may be zero or negative.
  return std::max(1.0, std::min(share * tile, 0.5 * tile + 1 - 0.5 * penWidth));
}

// The upper-left to lower-right diagonal through a ring of radius r.
std::pair<QPointF, QPointF> slash(const QPointF &center, double r) {
  // 0.7071 is the cosine of 45 degrees, so both ends lie on the ring itself. With y growing
  // downwards, subtracting the offset gives the upper-left end.
  const QPointF d(0.7071 * r, 0.7071 * r);
  return {center - d, center + d};
}

void frameCell(QPainter &painter, const QRectF &rect, const QColor &color, double width) {
  painter.setPen(strokePen(color, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(rect, 4, 4);
}

}  // namespace

// Makes no range check of its own: callers pass candidates that validCandidate has accepted.
QPointF smallDigitCenter(const QSizeF &board, int cell, int digit) {
  // The candidate face's own tile, so rings fall on the digits the cells draw.
  return candidateCentre(cellRect(board, cell), digit);
}

QPointF cellSideMid(const QSizeF &board, int cell, const QPointF &toward) {
  const QRectF square = cellRect(board, cell);
  const QPointF center = square.center();
  const double dx = toward.x() - center.x(), dy = toward.y() - center.y();
  // The larger offset picks the side. A point 30 to the right and 50 above the centre gives the
  // middle of the top side; a point on the centre itself gives the right side.
  if (std::abs(dx) >= std::abs(dy)) {
    return {dx >= 0 ? square.right() : square.left(), center.y()};
  }
  return {center.x(), dy >= 0 ? square.bottom() : square.top()};
}

// A ninth of the width less 4 pixels, split in three: a board 360 wide has cells of 40 and tiles
// of 12. At a width of 36 or less the result is zero or negative, which ringRadius absorbs.
double candidateTile(const QSizeF &board) { return (board.width() / 9 - 4) / 3; }

void drawArrow(QPainter &painter, const QPointF &p0, const QPointF &p1, const QPen &line,
               const QBrush &head) {
  const double dx = p1.x() - p0.x(), dy = p1.y() - p0.y();
  // Compares squares, 4 being 2 pixels squared. It also keeps len away from zero for the division
  // below.
  if (dx * dx + dy * dy < 4) return;
  const double len = std::sqrt(dx * dx + dy * dy);
  // The control point stands off by 18% of the length within limits: 9 for a length of 50, 4 for
  // anything under about 22, 18 from 100 upwards.
  const double bend = std::clamp(0.18 * len, 4.0, 18.0);
  // (dy, -dx) is as long as the way itself, so bend / len scales it to exactly bend. Going right,
  // it points up the screen. arrowBox in hint_marks.cpp repeats this formula and has to change
  // with it.
  const QPointF control = (p0 + p1) / 2 + QPointF(dy, -dx) * (bend / len);
  QPainterPath curve(p0);
  curve.quadTo(control, p1);
  painter.setPen(line);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(curve);

  // A quadratic curve arrives along the line from its control point to its end, so the head is
  // turned that way and not along the straight line from p0.
  const QPointF way = p1 - control;
  const double wayLen = std::hypot(way.x(), way.y());
  if (wayLen < 0.01) return;
  const QPointF u = way / wayLen;
  // The head is 6 long and 6 wide: q is the middle of its base, with a corner 3 to either side.
  const QPointF q = p1 - 6 * u;
  const QPointF n(-u.y(), u.x());
  painter.setPen(Qt::NoPen);
  painter.setBrush(head);
  painter.drawPolygon(QPolygonF({p1, q + 3 * n, q - 3 * n}));
}

void drawArrowEnds(QPainter &painter, const QPointF &p0, const QPointF &p1, const QColor &color,
                   bool ringSource, double tile, bool slashTarget) {
  // The rings and the slash come before the test of the length, so they appear even where both
  // points coincide; the chevron alone needs a direction.
  const QPen ring = strokePen(withAlpha(color, 0.4), 1.4);
  const double r = ringRadius(tile, 0.55, ring.widthF());
  strokeCircle(painter, p1, r, ring);
  if (slashTarget) {
    const auto [from, to] = slash(p1, r);
    strokeLine(painter, from, to, strokePen(withAlpha(color, 0.65), 1.8, Qt::RoundCap));
  }
  if (ringSource) strokeCircle(painter, p0, r, ring);

  const QPointF way = p1 - p0;
  const double wayLen = std::hypot(way.x(), way.y());
  if (wayLen < 0.01) return;
  const QPointF u = way / wayLen;
  // The chevron's tip sits on the source ring, or, without one, 0.15 of a tile along the way from
  // the start.
  const QPointF apex = p0 + (ringSource ? r : 0.15 * tile) * u;
  // The direction back to the start. The two arms leave the tip 1.3 radians, about 74 degrees, to
  // either side of it, which makes a wide chevron pointing along the way.
  const double back = std::atan2(-u.y(), -u.x());
  const double arm = 0.6 * tile;
  QColor opaque = color;
  opaque.setAlpha(255);
  const QPen armPen = strokePen(opaque, 1.8, Qt::RoundCap);
  for (const double angle : {back + 1.3, back - 1.3}) {
    strokeLine(painter, apex, apex + arm * QPointF(std::cos(angle), std::sin(angle)), armPen);
  }
}

void drawSlashedRing(QPainter &painter, const QPointF &center, const QColor &color, double tile) {
  const QPen pen = strokePen(withAlpha(color, 0.9), 2.6, Qt::RoundCap);
  // At this pen width the bound in ringRadius is below 0.62 of any positive tile, so the ring
  // takes as much room as the cell's margin allows.
  const double r = ringRadius(tile, 0.62, pen.widthF());
  strokeCircle(painter, center, r, pen);
  const auto [from, to] = slash(center, r);
  strokeLine(painter, from, to, pen);
}

// Hint and step are held by shared ownership, the cells by plain pointer: they must live for as
// long as paint may be called.
HintHighlightPainter::HintHighlightPainter(std::shared_ptr<const puzzle::Hint> hint,
                                           const puzzle::GameCells &cells,
                                           std::shared_ptr<const puzzle::ExplanationStep> step,
                                           bool hintArrows)
    : hint_(std::move(hint)), cells_(&cells), step_(std::move(step)), hintArrows_(hintArrows) {}

// The cells are not compared. HintLayerPicture notices another puzzle by its instance pointer
// instead.
bool HintHighlightPainter::differsFrom(const HintHighlightPainter &old) const {
  return hint_ != old.hint_ || step_ != old.step_ || hintArrows_ != old.hintArrows_;
}

// Null for a cell off the board as well as for one without data, so callers need a single test.
const puzzle::CellData *HintHighlightPainter::cellData(int cell) const {
  if (!validCell(cell)) return nullptr;
  const auto &data = (*cells_)[static_cast<size_t>(cell)];
  return data ? &*data : nullptr;
}

void HintHighlightPainter::paint(QPainter &painter, const QSizeF &board) const {
  // Leaves before save, so that save and restore stay paired.
  if (!hint_ || board.width() <= 0 || board.height() <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const HintTechnique *technique = hint_->technique.get();

  if (technique) {
    paintHouses(painter, board, *technique);
    const QColor patternColor = withAlpha(theme::AppTheme::hintTarget(), 0.45);
    std::unordered_set<int> framed;
    for (const HintCandidate &c : technique->pattern) {
      // A pattern may name several candidates of one cell. The frame colour is translucent, and a
      // second pass over the same cell would make it darker than the rest.
      if (!validCell(c.cell) || !framed.insert(c.cell).second) continue;
      frameCell(painter, cellRect(board, c.cell).adjusted(2, 2, -2, -2), patternColor, 2);
    }
  }

  // A mistake takes precedence over a placement. With neither, -1 fails validCell and no target
  // frame is drawn.
  int targetCell = -1;
  QColor targetColor;
  if (hint_->mistake) {
    targetCell = hint_->mistake->cell;
    targetColor = theme::AppTheme::hintRed();
  } else if (technique && technique->placement) {
    targetCell = technique->placement->cell;
    targetColor = theme::AppTheme::hintTarget();
  }
  if (validCell(targetCell)) {
    // With the edge 1 pixel in and a pen of 3, the frame runs from half a pixel outside the cell
    // to 2.5 inside. It covers most of a pattern frame on the same cell, which runs from 1 to 3,
    // so it has to be drawn after it.
    frameCell(painter, QRectF(cellRect(board, targetCell)).adjusted(1, 1, -1, -1), targetColor, 3);
  }

  // A placement names the eliminations it needs first; they are struck like any other.
  if (technique && technique->placement) {
    const double tile = candidateTile(board);
    for (const HintCandidate &c : technique->neededEliminations) {
      if (validCandidate(c)) {
        drawSlashedRing(painter, smallDigitCenter(board, c.cell, c.digit),
                        theme::AppTheme::hintRed(), tile);
      }
    }
  }

  if (technique && !technique->steps.empty()) {
    paintEliminations(painter, board, *technique);
    // The beat's rings come last, so that they stay visible on top of arrows and slashed rings at
    // the same candidate.
    if (step_) {
      const QPen ring(QColor::fromRgba(kExplanationRing), 2.4);
      const double r = ringRadius(candidateTile(board), 0.62, ring.widthF());
      for (const HintCandidate &c : step_->highlight) {
        if (validCandidate(c))
          strokeCircle(painter, smallDigitCenter(board, c.cell, c.digit), r, ring);
      }
    }
  }
  painter.restore();
}

void HintHighlightPainter::paintHouses(QPainter &painter, const QSizeF &board,
                                       const HintTechnique &technique) const {
  const QColor fill = withAlpha(theme::AppTheme::hintTarget(), theme::kHouseWashAlpha);
  // Each house is filled on its own, so the translucent wash is deeper where two houses cross.
  for (const HintHouse &house : technique.allHouses()) {
    QPainterPath area;
    // Under the winding rule, overlapping rectangles of one path stay filled; the default odd-even
    // rule would leave holes there.
    area.setFillRule(Qt::WindingFill);
    const auto addCell = [&](int cell) { area.addRect(cellRect(board, cell)); };
    switch (house.type) {
      case HintHouseType::row:
        // This break leaves the switch with an empty path, and the test after it then skips the
        // fill.
        if (house.index < 0 || house.index > 8) break;
        area.addRect(0, house.index * board.height() / 9, board.width(), board.height() / 9);
        break;
      case HintHouseType::col:
        if (house.index < 0 || house.index > 8) break;
        area.addRect(house.index * board.width() / 9, 0, board.width() / 9, board.height());
        break;
      case HintHouseType::box:
        // Goes by the group stored in the cells and not by 3 x 3 arithmetic, so the wash follows
        // whatever shape the puzzle's regions have.
        for (int cell = 0; cell < 81; ++cell) {
          const puzzle::CellData *data = cellData(cell);
          if (data && data->group == house.index) addCell(cell);
        }
        break;
      case HintHouseType::diagonal:
        // Index 0 gives cells 0, 10, 20 up to 80; any other index gives 8, 16, 24 up to 72.
        for (int i = 0; i < 9; ++i) addCell(i * 9 + (house.index == 0 ? i : 8 - i));
        break;
    }
    if (!area.isEmpty()) painter.fillPath(area, fill);
  }
}

void HintHighlightPainter::paintEliminations(QPainter &painter, const QSizeF &board,
                                             const HintTechnique &technique) const {
  const double tile = candidateTile(board);
  // Without a beat the whole step shows. A beat limits the chain to its arrowCount and decides
  // whether the eliminations are seen yet.
  const bool shown = !step_ || step_->showsEliminations;
  const QColor red = theme::AppTheme::hintRed();
  const QColor blue = theme::AppTheme::hintBlue();
  const QPen redLine = strokePen(withAlpha(red, 0.85), 1.8, Qt::RoundCap);
  const QPen blueLine = strokePen(withAlpha(blue, 0.85), 1.8, Qt::RoundCap);

  // With arrows off the chain is not drawn at all and each valid target gets a slashed ring.
  if (!hintArrows_) {
    if (!shown) return;
    for (const puzzle::HintStep &step : technique.steps) {
      if (validCandidate(step.target)) {
        drawSlashedRing(painter, smallDigitCenter(board, step.target.cell, step.target.digit), red,
                        tile);
      }
    }
    return;
  }

  const auto &chain = technique.chain;
  // A negative count has to become 0 before the cast, or it would turn into a huge number. With
  // five candidates in the chain and a count of 2, the links 0 to 1 and 1 to 2 are drawn.
  const size_t links = step_ ? static_cast<size_t>(std::max(step_->arrowCount, 0)) : chain.size();
  // i + 1 is compared because size() - 1 would wrap round for an empty chain.
  for (size_t i = 0; i + 1 < chain.size() && i < links; ++i) {
    if (!validCandidate(chain[i]) || !validCandidate(chain[i + 1])) continue;
    // The colour follows the position in the chain: links 0, 2, 4 are blue and 1, 3 red, while a
    // forcing net is blue throughout. Links skipped above still count, so the later ones keep
    // their colours.
    const bool blueLink = technique.atom == puzzle::technique_id::forcingNet || i % 2 == 0;
    const QPointF from = smallDigitCenter(board, chain[i].cell, chain[i].digit);
    const QPointF to = smallDigitCenter(board, chain[i + 1].cell, chain[i + 1].digit);
    drawArrow(painter, from, to, blueLink ? blueLine : redLine, blueLink ? blue : red);
    drawArrowEnds(painter, from, to, blueLink ? blue : red, true, tile);
  }

  if (!shown) return;
  for (const puzzle::HintStep &step : technique.steps) {
    if (!validCandidate(step.target)) continue;
    const QPointF target = smallDigitCenter(board, step.target.cell, step.target.digit);
    int arrows = 0;
    for (const HintCandidate &source : step.sources) {
      // A source equal to the target would give an arrow without length, so it does not count as
      // one.
      if (source == step.target || !validCandidate(source)) continue;
      const puzzle::CellData *data = cellData(source.cell);
      const bool given = data && data->given == 1;
      // From a given, the arrow leaves the side of the cell that faces the target, and without a
      // source ring, as it starts at no candidate.
      const QPointF start = given ? cellSideMid(board, source.cell, target)
                                  : smallDigitCenter(board, source.cell, source.digit);
      drawArrow(painter, start, target, redLine, red);
      drawArrowEnds(painter, start, target, red, !given, tile, true);
      ++arrows;
    }
    // Without an arrow of its own the target would go unmarked.
    if (arrows == 0) drawSlashedRing(painter, target, red, tile);
  }
}

}  // namespace detail

namespace {

// The last drawing of the hint layer, drawn again only when the painter would draw
// something else: another hint, beat or arrow setting, size, scheme or puzzle.
struct HintLayerPicture {
  // Holds the hint and step of the last drawing alive. Their addresses therefore cannot be reused
  // by new objects, which the comparison by identity in differsFrom depends on.
  std::optional<detail::HintHighlightPainter> drawn;
  QImage picture;
  QSizeF size;
  qreal ratio = 0;
  const theme::AppScheme *scheme = nullptr;
  // Compared as an address, never followed.
  const void *instance = nullptr;

  void paint(QPainter &painter, const QRectF &cellsFrame, detail::HintHighlightPainter next,
             const void *puzzle) {
    const qreal deviceRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (!drawn || next.differsFrom(*drawn) || size != cellsFrame.size() || ratio != deviceRatio ||
        scheme != &theme::AppTheme::scheme() || instance != puzzle) {
      // The image has device pixels, 540 for a width of 360 at a ratio of 1.5. With the ratio set
      // on it, painting still uses the board's own units.
      const QSize pixels = (cellsFrame.size() * deviceRatio).toSize();
      picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
      picture.setDevicePixelRatio(deviceRatio);
      // A new QImage has undefined contents, so it must be cleared before anything is drawn on it.
      picture.fill(Qt::transparent);
      {
        // The block ends this painter before the image is drawn with the other one.
        QPainter onPicture(&picture);
        next.paint(onPicture, cellsFrame.size());
      }
      drawn.emplace(std::move(next));
      size = cellsFrame.size();
      ratio = deviceRatio;
      scheme = &theme::AppTheme::scheme();
      instance = puzzle;
    }
    // Reached on every repaint. The frame's position is not among the things compared, so a board
    // that merely moves reuses the image.
    painter.drawImage(cellsFrame.topLeft(), picture);
  }
};

}  // namespace

// The callback keeps references to the engine and the settings, so both must outlive the grid's
// use of it. The picture belongs to the callback through its shared pointer.
void attachHintLayer(PuzzleGrid &grid, const puzzle::PuzzleEngine &engine,
                     const models::AppSettings *settings) {
  const auto arrows = [settings] { return settings && settings->values().hintArrows; };
  auto layer = std::make_shared<HintLayerPicture>();
  grid.setOverlayPainter([&engine, arrows, layer](QPainter &painter, const QRectF &cellsFrame) {
    // Without a hint the image and the last painter are dropped, which frees their memory and
    // their hold on the old hint.
    if (!engine.hint()) {
      layer->drawn.reset();
      layer->picture = QImage();
      return;
    }
    layer->paint(
        painter, cellsFrame,
        detail::HintHighlightPainter(engine.hint(), engine.cells(), engine.explainStep(), arrows()),
        engine.ffi().get());
  });
  if (!settings) return;
  // The board repaints its layers for a new hint or beat; the arrow setting is asked here.
  auto shownArrows = std::make_shared<bool>(arrows());
  // The grid is the connection's context, so the connection ends with the grid.
  QObject::connect(settings, &models::AppSettings::changed, &grid,
                   [&grid, &engine, arrows, shownArrows] {
                     // The signal carries no word of which setting changed, so the last value seen
                     // is kept and compared.
                     if (arrows() == *shownArrows) return;
                     *shownArrows = arrows();
                     // Without a hint there is nothing to repaint; the new value is already
                     // remembered for the next change.
                     if (engine.hint()) grid.updateOverlay();
                   });
}

}  // namespace widgets
