#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "screens/editable_grid/editable_grid_state.h"

class QPainter;
class QPointingDevice;

namespace screens {

namespace detail {

// What the hand-entry grid draws.
struct EditPainter {
  Cells clues{};
  Cells groupMap{};
  std::optional<std::array<int, 9>> colors;  // none on a square map
  int selected = -1;
  int highlightRegion = -1;
  bool showDiagonals = false;
  std::vector<int> swept;

  // Draws the grid into the square (0, 0, side, side) with the current scheme.
  void paint(QPainter &painter, qreal side) const;
  bool operator==(const EditPainter &) const = default;
};

// What the grid reports of the pointer; empty callbacks are skipped.
struct GridCallbacks {
  std::function<void(int cell, PointerKind kind, QPoint globalPos)> onTapCell;
  std::function<void(int cell)> paintCellPan;  // regions mode only
  std::function<void()> paintPanEnd;
  std::function<void(int cell)> onSweepStart;
  std::function<void(int cell)> onSweepExtend;
  std::function<void(QPoint globalPos)> onSweepEnd;
};

PointerKind pointerKindOf(const QPointingDevice *device);

// The grid area: the largest centred square inside 12 pixels of padding.
class GridBody : public QWidget {
  Q_OBJECT
 public:
  explicit GridBody(QWidget *parent = nullptr);

  void setPainter(EditPainter painter);
  void setCallbacks(GridCallbacks callbacks) { callbacks_ = std::move(callbacks); }
  const EditPainter &painterInputs() const { return painter_; }

  QRectF gridRect() const;
  // Every position maps to a cell: outside the grid the nearest border cell.
  int cellAt(QPointF position) const;
  QPoint cellCentre(int cell) const;

  QSize sizeHint() const override { return {360, 360}; }
  QSize minimumSizeHint() const override { return {180, 180}; }

 protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void endGestures(QPoint globalPos);

  EditPainter painter_;
  GridCallbacks callbacks_;
  bool dragging_ = false;
  int lastDragCell_ = -1;
};

}  // namespace detail

}  // namespace screens
