#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

namespace widgets {

// How far the board is filled, as 81 dots: the givens first, then the filled cells, then
// the empty ones. The dots count cells; they do not stand for particular cells.

// The colour of dot i: a given in the border colour, a filled cell between dim and bright
// by how full the board is, an empty cell in the empty colour.
QColor dotColor(int i, int clues, int filled);
// The ring around an empty dot: the empty dot's colour, toned until it reaches 4.5:1 on
// the page and the keypad, so that it shows at 3:1 however thin it is drawn.
QColor emptyDotRing();

// The dot row of 9 groups of 9 on a canvas of the given size: the centre of dot i and the
// common radius. A 3-pixel gap follows every ninth dot but the last.
QPointF dotRowCentre(int i, const QSizeF &size);
double dotRowRadius(const QSizeF &size);

// The row, for the top bar.
class DotProgress : public QWidget {
  Q_OBJECT

 public:
  explicit DotProgress(QWidget *parent = nullptr);

  // Repaints only when a count changes.
  void setCounts(int clues, int filled);
  int clues() const { return clues_; }
  int filled() const { return filled_; }
  // Dots per group; the painter works with 9.
  int groupSize() const { return 9; }

  QSize sizeHint() const override { return {270, 20}; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  int clues_ = 0;
  int filled_ = 0;
};

// The 9 x 9 square, for the side panel; as large as its place allows.
class DotProgressGrid : public QWidget {
  Q_OBJECT

 public:
  explicit DotProgressGrid(QWidget *parent = nullptr);

  void setCounts(int clues, int filled);
  int clues() const { return clues_; }
  int filled() const { return filled_; }

  QSize sizeHint() const override { return {180, 180}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  int clues_ = 0;
  int filled_ = 0;
};

}  // namespace widgets
