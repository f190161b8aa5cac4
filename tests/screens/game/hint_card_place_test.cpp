#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "screens/game/hint_card_place.h"

using namespace screens::detail;

namespace {

constexpr double kEpsilon = 1e-6;

bool inside(const QRectF &outer, const QRectF &inner) {
  return inner.left() >= outer.left() - kEpsilon && inner.top() >= outer.top() - kEpsilon &&
         inner.right() <= outer.right() + kEpsilon && inner.bottom() <= outer.bottom() + kEpsilon;
}

bool overlap(const QRectF &a, const QRectF &b) {
  return a.left() < b.right() - kEpsilon && b.left() < a.right() - kEpsilon &&
         a.top() < b.bottom() - kEpsilon && b.top() < a.bottom() - kEpsilon;
}

// A board of nine cells a side at `board`; cells by row and column from 0.
QRectF cellOf(const QRectF &board, int row, int column) {
  const double side = board.width() / 9;
  return QRectF(board.left() + column * side, board.top() + row * side, side, side);
}

// The portrait arrangement of the smallest window: a 480 x 344 body, the board 220 wide under
// the 44 px strip, the keypad's action row under its digit row.
const QRectF kSmallBody(0, 0, 480, 344);
const QRectF kSmallBoard(130, 44, 220, 220);
const QRectF kSmallActions(136, 305.6, 208, 32);

// A card whose text wraps: narrower is taller.
std::function<double(double)> wrapping(double text, double rest) {
  return [text, rest](double width) { return text / width + rest; };
}

std::vector<HintMark> rowsOf(const QRectF &board, int from, int to, int weight = 1) {
  std::vector<HintMark> marks;
  for (int row = from; row <= to; ++row) marks.push_back({cellOf(board, row, 4), weight});
  return marks;
}

HintCardRoom smallRoom(std::vector<HintMark> marks) {
  HintCardRoom room;
  room.area = kSmallBody;
  room.board = kSmallBoard;
  room.marks = std::move(marks);
  room.keep = {kSmallActions};
  room.heightAt = wrapping(20000, 60);
  room.leastHeightAt = [](double) { return 110.0; };
  room.leastWidth = 260;
  room.widest = 520;
  return room;
}

struct Case {
  const char *name;
  HintCardRoom room;
  int covered;
  bool whole;
  std::function<void(const QRectF &card, const HintCardRoom &room)> where;
};

}  // namespace

TEST(HintCardPlace, LeavesTheMarksAndTheActionRowInSight) {
  std::vector<Case> cases;
  // Rows 5 to 9 marked: the card hangs from the top across the body, over rows 1 to 4.
  cases.push_back({"lower rows marked", smallRoom(rowsOf(kSmallBoard, 4, 8)), 0, true,
                   [](const QRectF &card, const HintCardRoom &r) {
                     EXPECT_DOUBLE_EQ(card.top(), 0);
                     EXPECT_DOUBLE_EQ(card.width(), 480);
                     EXPECT_LE(card.bottom(), cellOf(r.board, 4, 0).top());
                   }});
  // Rows 1 to 3 marked: the card stands on the action row, over the digits and rows 6 to 9.
  cases.push_back({"upper rows marked", smallRoom(rowsOf(kSmallBoard, 0, 2)), 0, true,
                   [](const QRectF &card, const HintCardRoom &r) {
                     EXPECT_NEAR(card.bottom(), kSmallActions.top() - 4, kEpsilon);
                     EXPECT_GE(card.top(), cellOf(r.board, 2, 0).bottom());
                   }});
  // A tall card above rows 5 to 9: its text scrolls in the room there.
  {
    HintCardRoom room = smallRoom(rowsOf(kSmallBoard, 4, 8));
    room.heightAt = wrapping(40000, 90);
    cases.push_back({"tall card above", room, 0, false,
                     [](const QRectF &card, const HintCardRoom &r) {
                       EXPECT_DOUBLE_EQ(card.top(), 0);
                       EXPECT_NEAR(card.bottom(), cellOf(r.board, 4, 0).top() - 4, kEpsilon);
                     }});
  }
  // Every row marked in the two left columns: the card takes the columns right of them,
  // above the action row.
  {
    std::vector<HintMark> marks;
    for (int row = 0; row < 9; ++row) marks.push_back({cellOf(kSmallBoard, row, 1), 1});
    cases.push_back({"left columns marked", smallRoom(marks), 0, true,
                     [](const QRectF &card, const HintCardRoom &r) {
                       EXPECT_GE(card.left(), cellOf(r.board, 0, 1).right());
                       EXPECT_LE(card.bottom(), kSmallActions.top());
                     }});
  }
  // A column marked from top to bottom with the cell to fill at its foot: nowhere is
  // clear, so the card lies over the marks that weigh least, away from that cell.
  {
    std::vector<HintMark> marks = rowsOf(kSmallBoard, 0, 8);
    marks.push_back({cellOf(kSmallBoard, 8, 4), 4});
    HintCardRoom room = smallRoom(marks);
    room.heightAt = [](double) { return 130.0; };
    cases.push_back({"nowhere clear", room, 4, true,
                     [](const QRectF &card, const HintCardRoom &r) {
                       EXPECT_DOUBLE_EQ(card.top(), 0);
                       EXPECT_FALSE(overlap(card, cellOf(r.board, 8, 4)));
                     }});
  }
  // A wide body with room beside the board: the card stands there, clear of the board.
  {
    HintCardRoom room;
    room.area = QRectF(0, 0, 905, 712);
    room.board = QRectF(202, 44, 501, 501);
    room.marks = rowsOf(room.board, 0, 8);
    room.keep = {QRectF(210, 620, 485, 60)};
    room.heightAt = wrapping(40000, 60);
    room.leastWidth = 180;
    room.widest = 520;
    cases.push_back({"room beside", room, 0, true,
                     [](const QRectF &card, const HintCardRoom &r) {
                       EXPECT_FALSE(overlap(card, r.board));
                       EXPECT_NEAR(card.width(), 202, kEpsilon);
                     }});
  }
  // The same body for a card too wide for the columns beside the board: it goes over the
  // board's upper rows, no wider than it may grow, centred on the board.
  {
    HintCardRoom room;
    room.area = QRectF(0, 0, 905, 712);
    room.board = QRectF(202, 44, 501, 501);
    room.marks = rowsOf(room.board, 6, 8, 4);
    room.keep = {QRectF(210, 620, 485, 60)};
    room.heightAt = wrapping(40000, 60);
    room.leastWidth = 300;
    room.widest = 520;
    cases.push_back({"too narrow beside", room, 0, true,
                     [](const QRectF &card, const HintCardRoom &r) {
                       EXPECT_NEAR(card.width(), 520, kEpsilon);
                       EXPECT_NEAR(card.center().x(), r.board.center().x(), kEpsilon);
                       EXPECT_DOUBLE_EQ(card.top(), 0);
                     }});
  }
  // Landscape, the keys beside the board: the card stands over the digit keys, above the
  // action row, where it fits.
  {
    HintCardRoom room;
    room.area = QRectF(0, 0, 1200, 544);
    room.board = QRectF(70, 4, 536, 536);
    room.marks = rowsOf(room.board, 0, 8);
    room.keep = {QRectF(672, 420, 384, 96)};
    room.heightAt = wrapping(40000, 60);
    room.leastWidth = 300;
    room.widest = 536;
    cases.push_back({"beside in landscape", room, 0, true,
                     [](const QRectF &card, const HintCardRoom &r) {
                       EXPECT_GE(card.left(), r.board.right());
                       EXPECT_LE(card.bottom(), r.keep[0].top());
                     }});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const HintCardSpot spot = placeHintCard(c.room);
    const QRectF &card = spot.rect;
    EXPECT_TRUE(inside(c.room.area, card));
    for (const QRectF &k : c.room.keep) EXPECT_FALSE(overlap(card, k)) << "over a control";
    EXPECT_EQ(spot.covered, c.covered);
    EXPECT_EQ(spot.whole, c.whole);
    EXPECT_GE(card.width(), c.room.leastWidth - kEpsilon);
    const double natural = c.room.heightAt(card.width());
    EXPECT_NEAR(card.height(), c.whole ? natural : card.height(), kEpsilon);
    if (c.covered == 0) {
      for (const HintMark &m : c.room.marks) EXPECT_FALSE(overlap(card, m.rect)) << "over a mark";
    }
    c.where(card, c.room);
  }
}

TEST(HintCardPlace, ACardThatFitsNowhereTakesTheLargestRoomClearOfTheControls) {
  HintCardRoom room = smallRoom(rowsOf(kSmallBoard, 0, 8));
  room.heightAt = [](double) { return 1000.0; };
  room.leastHeightAt = [](double) { return 900.0; };
  const HintCardSpot spot = placeHintCard(room);
  EXPECT_FALSE(spot.whole);
  EXPECT_TRUE(inside(room.area, spot.rect));
  EXPECT_FALSE(overlap(spot.rect, kSmallActions));
  EXPECT_GT(spot.rect.height(), 250);
}

TEST(HintCardPlace, FreeRectsAreTheLargestPiecesBesideTheBlocks) {
  const std::vector<QRectF> around =
      freeRects(QRectF(0, 0, 100, 100), {QRectF(40, 40, 20, 20)});
  ASSERT_EQ(around.size(), 4u);
  EXPECT_EQ(around[0], QRectF(0, 0, 40, 100));
  EXPECT_EQ(around[1], QRectF(60, 0, 40, 100));
  EXPECT_EQ(around[2], QRectF(0, 0, 100, 40));
  EXPECT_EQ(around[3], QRectF(0, 60, 100, 40));
  // A block across the whole width leaves what lies above and below it.
  const std::vector<QRectF> split =
      freeRects(QRectF(0, 0, 100, 100), {QRectF(-5, 30, 110, 10), QRectF(50, 70, 60, 40)});
  ASSERT_EQ(split.size(), 3u);
  EXPECT_EQ(split[0], QRectF(0, 0, 100, 30));
  EXPECT_EQ(split[1], QRectF(0, 40, 50, 60));
  EXPECT_EQ(split[2], QRectF(0, 40, 100, 30));
  EXPECT_TRUE(freeRects(QRectF(0, 0, 10, 10), {QRectF(-1, -1, 12, 12)}).empty());
}

// Marks on every row and column of the smallest window's board leave the card no place
// clear of them: the board moves or shrinks, clear of the keys and the play time, and the
// card covers none of the marks that went with it. Where the card fits it stays put.
TEST(HintCardPlace, TheBoardMakesRoomWhereNoPlaceIsClearOfTheMarks) {
  std::vector<HintMark> cross;
  for (int i = 0; i < 9; ++i) {
    cross.push_back({cellOf(kSmallBoard, i, i), 2});
    cross.push_back({cellOf(kSmallBoard, i, 8 - i), 2});
  }
  const QRectF digits(136, 268, 208, 34);
  const QRectF strip(130, 0, 220, 44);
  const std::vector<QRectF> blocks = {kSmallActions, digits, strip};
  struct Case {
    const char *name;
    std::vector<HintMark> marks;
    bool moves;
  };
  const Case cases[] = {
      {"both diagonals", cross, true},
      {"one column", rowsOf(kSmallBoard, 0, 8), true},
      {"the lowest rows", rowsOf(kSmallBoard, 6, 8), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HintCardRoom room = smallRoom(c.marks);
    room.keep = {kSmallActions, digits};
    const BoardAndCard placed = placeBoardAndCard(room, blocks);
    EXPECT_EQ(placed.board != kSmallBoard, c.moves);
    EXPECT_EQ(placed.card.covered, 0);
    EXPECT_TRUE(inside(room.area, placed.board));
    EXPECT_TRUE(inside(room.area, placed.card.rect));
    EXPECT_NEAR(placed.board.width(), placed.board.height(), kEpsilon);
    for (const QRectF &b : blocks) EXPECT_FALSE(overlap(placed.board, b)) << "board over a key";
    for (const QRectF &k : room.keep) EXPECT_FALSE(overlap(placed.card.rect, k)) << "over a key";
    const double scale = placed.board.width() / kSmallBoard.width();
    for (const HintMark &m : c.marks) {
      const QRectF moved(placed.board.topLeft() + (m.rect.topLeft() - kSmallBoard.topLeft()) * scale,
                         m.rect.size() * scale);
      EXPECT_FALSE(overlap(placed.card.rect, moved)) << "over a mark";
    }
    EXPECT_GE(placed.card.rect.width(), room.leastWidth - kEpsilon);
  }
  // With no room anywhere the board stays, the card over the fewest marks.
  HintCardRoom full = smallRoom(cross);
  full.area = kSmallBoard;
  const BoardAndCard stays = placeBoardAndCard(full, {});
  EXPECT_EQ(stays.board, kSmallBoard);
  EXPECT_GT(stays.card.covered, 0);
}

// A card over the board reaches to the lines between cells, so that no cell shows in part,
// where that covers no mark; against a marked cell it stops at that cell's edge.
TEST(HintCardPlace, ACardOverTheBoardEndsOnTheLinesBetweenCells) {
  const double side = kSmallBoard.width() / 9;
  for (int lowest : {3, 5, 7}) {
    SCOPED_TRACE(lowest);
    HintCardRoom room = smallRoom(rowsOf(kSmallBoard, lowest, 8));
    room.cells = kSmallBoard;
    const HintCardSpot spot = placeHintCard(room);
    ASSERT_TRUE(overlap(spot.rect, kSmallBoard));
    EXPECT_EQ(spot.covered, 0);
    const double rows = (spot.rect.bottom() - kSmallBoard.top()) / side;
    EXPECT_NEAR(rows, std::round(rows), 1e-6) << spot.rect.bottom();
    for (const HintMark &m : room.marks) EXPECT_FALSE(overlap(spot.rect, m.rect));
    for (const QRectF &k : room.keep) EXPECT_FALSE(overlap(spot.rect, k));
  }
}
