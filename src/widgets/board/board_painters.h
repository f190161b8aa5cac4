#pragma once

#include <QLineF>
#include <QPainter>
#include <QRectF>
#include <QVector>

#include <array>
#include <memory>

namespace puzzle {
class PuzzleFFI;
}  // namespace puzzle

namespace widgets::detail {

// The inner edges of the board: thin inside a group, thick between groups, every edge
// thick without an engine instance. The engine is asked about the edges once per
// instance; the lines are laid out once per size.
class GridLinesPainter {
 public:
  // `underHint`: a hint's washes lie over the lines, which are drawn darker to read there.
  void paint(QPainter &p, const QRectF &cellsFrame,
             const std::shared_ptr<const puzzle::PuzzleFFI> &instance, bool underHint = false);

 private:
  void readEdges(const std::shared_ptr<const puzzle::PuzzleFFI> &instance);
  void layOut(const QRectF &cellsFrame);

  bool haveEdges_ = false;
  std::weak_ptr<const puzzle::PuzzleFFI> instance_;
  const puzzle::PuzzleFFI *instanceAddress_ = nullptr;
  std::array<bool, 72> sameRight_{};  // row * 8 + column, columns 0..7
  std::array<bool, 72> sameBelow_{};  // row * 9 + column, rows 0..7
  bool haveLines_ = false;
  QRectF frame_;
  QVector<QLineF> thin_;
  QVector<QLineF> thick_;
};

// The two diagonals of an X puzzle as translucent bands, kept inside the diagonal cells.
struct XDiagonalPainter {
  static void paint(QPainter &p, const QRectF &cellsFrame);
};

}  // namespace widgets::detail
