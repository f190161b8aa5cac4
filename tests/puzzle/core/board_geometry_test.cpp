/*
 * Pins down the unit numbering, list orders and bit masks that BoardGeometry derives from a map of
 * 81 group numbers and an X flag. Units run rows 0 to 8, columns 9 to 17, groups 18 to 26 and, on
 * X boards, the diagonals 27 and 28; the tests index by these numbers directly. Expected lists are
 * built by hand or with range, on the square map and on slidingGroupMap, whose groups are not
 * boxes.
 */
#include "puzzle/core/board_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace puzzle;

namespace {

// Bands of three rows whose groups slide one column to the right on every row.
std::vector<int> slidingGroupMap() {
  std::vector<int> map(81);
  for (int cell = 0; cell < 81; ++cell) {
    const int r = cell / 9, c = cell % 9;
    // Adding 9 before subtracting keeps the left side of % from going negative, so groups wrap
    // round the edge: cell 9 (row 1, column 0) gives (0 + 9 - 1) % 9 = 8, and 8 / 3 puts it in
    // group 2.
    map[cell] = 3 * (r / 3) + ((c + 9 - r % 3) % 9) / 3;
  }
  return map;
}

// The upper end is included when a step lands on it: range(0, 80, 10) gives nine cells.
std::vector<int> range(int from, int to, int step) {
  std::vector<int> v;
  for (int i = from; i <= to; i += step) v.push_back(i);
  return v;
}

}  // namespace

TEST(BoardGeometry, UnitsOfEachBoardKind) {
  struct Case {
    const char *name;
    std::vector<int> map;
    bool isX;
    int units;
  };
  const Case cases[] = {
      {"square", squareGroupMap(), false, 27},
      {"irregular", slidingGroupMap(), false, 27},
      {"x", squareGroupMap(), true, 29},
  };
  for (const Case &c : cases) {
    BoardGeometry g(c.map, c.isX);
    ASSERT_EQ(g.unitCount(), c.units) << c.name;
    EXPECT_EQ(g.units()[3], range(27, 35, 1)) << c.name;
    EXPECT_EQ(g.units()[9 + 4], range(4, 76, 9)) << c.name;
    for (int grp = 0; grp < 9; ++grp) {
      const auto &cells = g.units()[18 + grp];
      EXPECT_EQ(cells.size(), 9u) << c.name;
      EXPECT_TRUE(std::is_sorted(cells.begin(), cells.end()));
      for (int cell : cells) EXPECT_EQ(c.map[cell], grp);
    }
  }
  BoardGeometry x(squareGroupMap(), true);
  EXPECT_EQ(x.units()[27], range(0, 80, 10));
  EXPECT_EQ(x.units()[28], range(8, 72, 8));
}

TEST(BoardGeometry, PeerOrder) {
  BoardGeometry square(squareGroupMap(), false);
  // Peers are listed row first, then column, then the group's cells not yet listed. For cell 0
  // that is 1 to 8, then 9 to 72, then 10, 11, 19 and 20: 8 + 8 + 4 = 20 peers.
  std::vector<int> corner = range(1, 8, 1);
  for (int r = 1; r < 9; ++r) corner.push_back(r * 9);
  for (int cell : {10, 11, 19, 20}) corner.push_back(cell);
  EXPECT_EQ(square.peers()[0], corner);

  BoardGeometry x(squareGroupMap(), true);
  std::vector<int> xCorner = corner;
  // Cells 10 and 20 are on the diagonal too, but the box has already listed them, so just six are
  // appended.
  for (int cell : {30, 40, 50, 60, 70, 80}) xCorner.push_back(cell);
  EXPECT_EQ(x.peers()[0], xCorner);

  EXPECT_EQ(square.peers()[40].size(), 20u);
  // The centre lies on both diagonals. Each has eight other cells, two of them in the box, which
  // gives 20 + 6 + 6 = 32.
  EXPECT_EQ(x.peers()[40].size(), 32u);
  // The centre's diagonal peers come after its box, main diagonal first.
  const std::vector<int> tail(x.peers()[40].begin() + 20, x.peers()[40].end());
  EXPECT_EQ(tail, (std::vector<int>{0, 10, 20, 60, 70, 80, 8, 16, 24, 56, 64, 72}));

  // A diagonal cell that is not the centre: cell 20 lies on the main diagonal only.
  EXPECT_EQ(x.peers()[20].size(), 26u);

  BoardGeometry irregular(slidingGroupMap(), false);
  for (int cell = 0; cell < 81; ++cell) {
    const auto &p = irregular.peers()[cell];
    EXPECT_EQ(std::count(p.begin(), p.end(), cell), 0);
    std::vector<int> sorted = p;
    // adjacent_find only finds neighbouring duplicates, so a sorted copy is needed; the peer list
    // itself keeps its own order.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // Whatever the group shape, the first eight peers are the rest of the cell's row in column
    // order.
    EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + 8), [&] {
      std::vector<int> row;
      for (int c = 0; c < 9; ++c)
        if (cell / 9 * 9 + c != cell) row.push_back(cell / 9 * 9 + c);
      return row;
    }());
  }
}

TEST(BoardGeometry, BitViewsMatchTheLists) {
  for (const bool isX : {false, true}) {
    BoardGeometry g(slidingGroupMap(), isX);
    for (int unit = 0; unit < g.unitCount(); ++unit) {
      // The masks are rebuilt from the lists, so the two views of the same geometry cannot drift
      // apart unnoticed.
      CellBits bits = 0;
      for (int cell : g.units()[unit]) bits |= cellBit(cell);
      EXPECT_TRUE(g.unitBits(unit) == bits) << unit;
    }
    for (int cell = 0; cell < 81; ++cell) {
      CellBits bits = 0;
      for (int peer : g.peers()[cell]) bits |= cellBit(peer);
      EXPECT_TRUE(g.peerBits(cell) == bits) << cell;
      for (int unit : g.unitsOf(cell)) EXPECT_TRUE(g.unitBits(unit) & cellBit(cell)) << cell;
      // The two predicates add up to 0, 1 or 2, so the centre of an X board belongs to five units.
      const int diagonals = isX ? onMainDiagonal(cell) + onAntiDiagonal(cell) : 0;
      EXPECT_EQ(static_cast<int>(g.unitsOf(cell).size()), 3 + diagonals) << cell;
    }
  }
}

TEST(BoardGeometry, SeesAndSharedHouses) {
  BoardGeometry square(squareGroupMap(), false);
  BoardGeometry x(squareGroupMap(), true);
  EXPECT_TRUE(square.sees(0, 8));
  EXPECT_TRUE(square.sees(0, 20));
  // A cell does not see itself, although it shares all its houses with itself, as the
  // sharedHouses(40, 40) case below shows.
  EXPECT_FALSE(square.sees(0, 0));
  EXPECT_FALSE(square.sees(0, 80));
  EXPECT_TRUE(x.sees(0, 80));
  EXPECT_TRUE(x.sees(8, 72));
  // Index 81 is one past the last cell, and the answer expected for it is false.
  EXPECT_FALSE(x.sees(1, 81));

  using T = HintHouseType;
  EXPECT_TRUE(square.sharedHouses(0, 80).empty());
  EXPECT_EQ(x.sharedHouses(0, 80), (std::vector<HintHouse>{{T::diagonal, 0}}));
  EXPECT_EQ(square.sharedHouses(0, 2), (std::vector<HintHouse>{{T::row, 0}, {T::box, 0}}));
  EXPECT_EQ(x.sharedHouses(40, 40),
            (std::vector<HintHouse>{
                {T::row, 4}, {T::col, 4}, {T::box, 4}, {T::diagonal, 0}, {T::diagonal, 1}}));
  EXPECT_EQ(square.sharedHousesOfAll({10}),
            (std::vector<HintHouse>{{T::row, 1}, {T::col, 1}, {T::box, 0}}));
  EXPECT_EQ(x.sharedHousesOfAll({10}),
            (std::vector<HintHouse>{{T::row, 1}, {T::col, 1}, {T::box, 0}, {T::diagonal, 0}}));
  // No cells means no shared houses, not all of them, which a plain "holds for each cell" test
  // would give.
  EXPECT_TRUE(x.sharedHousesOfAll({}).empty());
  // The three cells lie in different rows and columns, so only the box and the main diagonal
  // remain.
  EXPECT_EQ(x.sharedHousesOfAll({0, 10, 20}),
            (std::vector<HintHouse>{{T::box, 0}, {T::diagonal, 0}}));
}

TEST(BoardGeometry, HouseNaming) {
  using T = HintHouseType;
  BoardGeometry irregular(slidingGroupMap(), false);
  EXPECT_EQ(BoardGeometry::houseOfUnit(28), (HintHouse{T::diagonal, 1}));
  EXPECT_EQ(BoardGeometry::houseOfUnit(18), (HintHouse{T::box, 0}));
  EXPECT_EQ(BoardGeometry::houseOfUnit(17), (HintHouse{T::col, 8}));
  EXPECT_EQ(BoardGeometry::houseOfUnit(4), (HintHouse{T::row, 4}));
  EXPECT_EQ(BoardGeometry::kindOfUnit(26), T::box);
  EXPECT_EQ(BoardGeometry::kindOfUnit(27), T::diagonal);
  // Diagonals can be looked up by name even on a board that is not X, while its unit list stays at
  // 27, as the last check confirms.
  EXPECT_EQ(irregular.cellsOf({T::diagonal, 0}), range(0, 80, 10));
  EXPECT_EQ(irregular.cellsOf({T::diagonal, 1}), range(8, 72, 8));
  EXPECT_EQ(irregular.cellsOf({T::col, 2}), range(2, 74, 9));
  for (int u = 0; u < 27; ++u) {
    EXPECT_EQ(irregular.cellsOf(BoardGeometry::houseOfUnit(u)), irregular.units()[u]) << u;
  }
  EXPECT_EQ(irregular.units().size(), 27u);
}

// The constructor takes the map as it is; HouseLayout::forBoard is where uneven groups are
// refused.
TEST(BoardGeometry, GroupSizesAreNotChecked) {
  std::vector<int> map = squareGroupMap();
  map[80] = 0;  // group 0 now has ten cells
  BoardGeometry g(map, false);
  EXPECT_EQ(g.units()[18].size(), 10u);
  EXPECT_EQ(g.units()[26].size(), 8u);
}
