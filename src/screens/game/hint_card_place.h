#pragma once

#include <QRectF>

#include <functional>
#include <vector>

#include "widgets/board/hint_marks.h"

namespace screens::detail {

using widgets::HintMark;

// What the hint card's place depends on, all in the board area's coordinates.
struct HintCardRoom {
  QRectF area;                   // where the card may lie
  QRectF board;                  // the board square
  QRectF cells;                  // the nine by nine cells inside it; none: the card keeps its edges
  std::vector<HintMark> marks;   // what the hint points at
  std::vector<QRectF> keep;      // controls that stay in sight while the card shows
  // The card's height at a width with all its text in sight, and the least, with its text
  // scrolled (at most the first; none: the first).
  std::function<double(double width)> heightAt;
  std::function<double(double width)> leastHeightAt;
  double leastWidth = 0;  // below this its buttons or words are cut
  double widest = 0;      // it grows no wider
};

struct HintCardSpot {
  QRectF rect;
  bool whole = false;   // all its text in sight
  int covered = 0;      // the weight of the marks it lies over
};

// Inside `room.area` and over none of `room.keep`, the place for the card: beside the board
// where it shows whole, else above or below what the hint points at (the side away from
// it, taking the page's width), its text scrolled where it must, else anywhere over the
// board clear of the marks. Only when no place is clear of them does it lie over some:
// the lightest, never the heavier where lighter ones leave room. An edge of the card that
// would cut through cells reaches on to the next line between them where that covers no
// more marks and no control, so that no cell shows in part.
HintCardSpot placeHintCard(const HintCardRoom &room);

// The board and the card beside it.
struct BoardAndCard {
  QRectF board;
  HintCardSpot card;
};

// Where the card lies with the board at `room.board`, else, when there it would cover a
// mark, the board made smaller or moved, inside `room.area` and clear of `boardBlocks`
// (the keys, the handle, the play time), so that the card covers none: the largest such
// board, then the one with the card's text whole, then the nearest. The marks go with the
// board. Without such a place the board stays where it is.
BoardAndCard placeBoardAndCard(const HintCardRoom &room, const std::vector<QRectF> &boardBlocks);

// The largest rectangles in `space` that overlap none of `blocks`.
std::vector<QRectF> freeRects(const QRectF &space, const std::vector<QRectF> &blocks);

}  // namespace screens::detail
