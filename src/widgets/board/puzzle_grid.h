#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

#include "util/scheduler.h"
#include "widgets/board/board_painters.h"

class QPainter;

namespace models {
class AppSettings;
}  // namespace models

namespace puzzle {
class PuzzleEngine;
class PuzzleFFI;
}  // namespace puzzle

namespace widgets {

class CellWidget;

namespace detail {
class BoardOverlay;
}  // namespace detail

// The board: 81 cells in a square framed by a 2-pixel border, with the group lines, the X
// diagonals and an optional top layer drawn over them. It keeps no game state: every
// change of the engine, the settings or the colour scheme rebuilds the cells from the
// engine, and a cell repaints only when what it shows changed. A tap selects a cell, a tap
// on the selected cell switches it between digit and candidates.
class PuzzleGrid : public QWidget {
  Q_OBJECT

 public:
  // Drawn over the cells, clipped to the cells' frame (inside the border).
  using OverlayPainter = std::function<void(QPainter &p, const QRectF &cellsFrame)>;

  // Without settings the board takes those of the app-wide objects above it once it is
  // placed under them; with none there, cell highlighting counts as on.
  explicit PuzzleGrid(puzzle::PuzzleEngine &engine, models::AppSettings *settings = nullptr,
                      util::Scheduler &scheduler = util::Scheduler::system(),
                      QWidget *parent = nullptr);
  ~PuzzleGrid() override;

  void setFlipDuration(std::chrono::milliseconds duration);
  std::chrono::milliseconds flipDuration() const { return flipDuration_; }

  // The top layer; an empty function removes it. Repaints the layer.
  void setOverlayPainter(OverlayPainter painter);
  // Repaints the top layer alone, for a painter whose picture changed.
  void updateOverlay();

  // The square with its border, and the cells inside it, in this widget's coordinates.
  // The board is the largest square whose cells have a whole number of pixels.
  QRect boardRect() const;
  QRectF cellsFrame() const;
  CellWidget *cell(int index) const { return cells_[static_cast<size_t>(index)]; }

  QSize sizeHint() const override { return {450, 450}; }
  QSize minimumSizeHint() const override { return {94, 94}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }

 signals:
  // After the tap's engine operation.
  void cellTapped(int index);

 protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  friend class detail::BoardOverlay;

  void rebuild();
  void watchSettings(models::AppSettings *settings);
  void layOutCells();
  void paintOverlay(QPainter &p);

  puzzle::PuzzleEngine &engine_;
  QPointer<models::AppSettings> settings_;
  util::Scheduler &scheduler_;
  std::array<CellWidget *, 81> cells_{};
  detail::BoardOverlay *overlay_ = nullptr;
  std::chrono::milliseconds flipDuration_{0};
  OverlayPainter overlayPainter_;
  // What the layers over the cells were drawn from.
  const puzzle::PuzzleFFI *shownInstance_ = nullptr;
  std::weak_ptr<const puzzle::PuzzleFFI> shownInstanceRef_;
  bool shownX_ = false;
  const void *shownHint_ = nullptr;
  const void *shownStep_ = nullptr;
  detail::GridLinesPainter lines_;
};

}  // namespace widgets
