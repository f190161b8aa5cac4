#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QPointF>
#include <QSizeF>

#include <memory>

#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"
#include "puzzle/hints/hint_explanation.h"

class QPainter;

namespace models {
class AppSettings;
}  // namespace models

namespace puzzle {
class PuzzleEngine;
}  // namespace puzzle

namespace widgets {

class PuzzleGrid;

namespace detail {

// Geometry of the hint drawing over a board whose cells fill `board` (the frame inside
// the border). Cells lie at column cell % 9, row cell / 9.

// Centre of digit d's tile in the cell's 3 x 3 candidate face.
QPointF smallDigitCenter(const QSizeF &board, int cell, int digit);

// Midpoint of the side of the cell's square that faces `toward`; a tie goes to the left
// or right side.
QPointF cellSideMid(const QSizeF &board, int cell, const QPointF &toward);

// Candidate tile width, which sizes rings and arrow ends.
double candidateTile(const QSizeF &board);

// A curve bowing left of the direction of travel with a filled head at p1; nothing when
// the points are under 2 pixels apart.
void drawArrow(QPainter &painter, const QPointF &p0, const QPointF &p1, const QPen &line,
               const QBrush &head);

// Rings at the end (and at the start with ringSource), an optional slash across the end
// ring and a chevron at the start pointing along the way.
void drawArrowEnds(QPainter &painter, const QPointF &p0, const QPointF &p1, const QColor &color,
                   bool ringSource, double tile, bool slashTarget = false);

// A circle crossed from upper left to lower right: an erased candidate.
void drawSlashedRing(QPainter &painter, const QPointF &center, const QColor &color, double tile);

// The hint on screen drawn over the board's cells: houses, pattern frames, the target
// frame, chain links, the arrows or rings of eliminations and the rings of the beat shown.
class HintHighlightPainter {
 public:
  HintHighlightPainter(std::shared_ptr<const puzzle::Hint> hint, const puzzle::GameCells &cells,
                       std::shared_ptr<const puzzle::ExplanationStep> step, bool hintArrows);

  // Paints into `board`'s size from the painter's origin.
  void paint(QPainter &painter, const QSizeF &board) const;

  // A painter replacing `old` draws something else only when its hint, step or arrow
  // setting differs; hint and step compare by identity.
  bool differsFrom(const HintHighlightPainter &old) const;

  const std::shared_ptr<const puzzle::Hint> &hint() const { return hint_; }
  const std::shared_ptr<const puzzle::ExplanationStep> &step() const { return step_; }
  bool hintArrows() const { return hintArrows_; }

 private:
  void paintHouses(QPainter &painter, const QSizeF &board,
                   const puzzle::HintTechnique &technique) const;
  void paintEliminations(QPainter &painter, const QSizeF &board,
                         const puzzle::HintTechnique &technique) const;
  const puzzle::CellData *cellData(int cell) const;

  std::shared_ptr<const puzzle::Hint> hint_;
  const puzzle::GameCells *cells_;
  std::shared_ptr<const puzzle::ExplanationStep> step_;
  bool hintArrows_;
};

}  // namespace detail

// Draws the engine's hint as the board's top layer while one is on screen, with the arrow
// setting of `settings` (off without settings).
void attachHintLayer(PuzzleGrid &grid, const puzzle::PuzzleEngine &engine,
                     const models::AppSettings *settings);

}  // namespace widgets
