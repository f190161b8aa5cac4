/*
 * Checks plain and finned fish searches on hand-made grids: open boards on which digits are struck
 * from a few rows or columns until the pattern appears. The comparisons cover the order of the
 * eliminations too, so a change in search order fails here just like a wrong result. Unit numbers
 * run over rows 0 to 8 and then columns from 9, so column 2 is unit 11.
 */
#include "puzzle/solver/fish.h"

#include <gtest/gtest.h>

#include "puzzle/solver/finned_fish.h"
#include "solver_test_support.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

using namespace solver_test;

TEST(FishTest, XWingClearsItsCoverColumnsRowByRow) {
  CandidateGrid grid = openGrid();
  rowPlaces(grid, 5, 1, {2, 6});
  rowPlaces(grid, 5, 7, {2, 6});
  const std::vector<Elimination> found = Fish(2).findAll(grid);
  Candidates expected;
  // Rows 1 and 7 hold the fish itself and are left out; the other seven rows give two eliminations
  // each.
  for (int r : {0, 2, 3, 4, 5, 6, 8}) {
    expected.push_back({cell(r, 2), 5});
    expected.push_back({cell(r, 6), 5});
  }
  EXPECT_EQ(candidatesOf(found), expected);
  const Justification &why = *found.front().justification;
  EXPECT_EQ(why.name, "X-Wing");
  EXPECT_EQ(why.baseUnits, (std::vector<int>{1, 7}));
  EXPECT_EQ(why.coverUnits, (std::vector<int>{11, 15}));
  EXPECT_EQ(candidatesOf(why.pattern),
            withDigit(5, {cell(1, 2), cell(1, 6), cell(7, 2), cell(7, 6)}));
}

TEST(FishTest, CoverFollowsFirstOccurrenceAndColumnsComeSecond) {
  // Swordfish on 5 in rows 0, 3, 6 with places {5,8}, {1,5}, {1,8}.
  CandidateGrid rows = openGrid();
  rowPlaces(rows, 5, 0, {5, 8});
  rowPlaces(rows, 5, 3, {1, 5});
  rowPlaces(rows, 5, 6, {1, 8});
  const std::vector<Elimination> found = Fish(3).findAll(rows);
  ASSERT_EQ(found.size(), 18u);
  // Row 0 brings columns 5 and 8, row 3 adds only 1, so the unsorted cover is units 14, 17, 10.
  // Times the six rows outside the base, that makes the 18 eliminations.
  EXPECT_EQ(found.front().justification->coverUnits, (std::vector<int>{14, 17, 10}));
  EXPECT_EQ(candidatesOf(std::vector<Elimination>(found.begin(), found.begin() + 3)),
            withDigit(5, {cell(1, 5), cell(1, 8), cell(1, 1)}));

  // The same shape on columns: base units are columns, covers rows.
  CandidateGrid cols = openGrid();
  colPlaces(cols, 3, 2, {4, 0});
  colPlaces(cols, 3, 5, {0, 4});
  const std::vector<Elimination> colFish = Fish(2).findAll(cols);
  ASSERT_FALSE(colFish.empty());
  EXPECT_EQ(colFish.front().justification->baseUnits, (std::vector<int>{11, 14}));
  EXPECT_EQ(colFish.front().justification->coverUnits, (std::vector<int>{0, 4}));
  EXPECT_EQ(colFish.front().cell, cell(0, 0));
}

TEST(FishTest, DigitsComeFirstThenRowsBeforeColumns) {
  // X-Wings on 5 in rows 1/7 and in columns 0/4 (rows 2 and 5), and on 8 in rows 3/4.
  CandidateGrid grid = openGrid();
  rowPlaces(grid, 8, 3, {1, 5});
  rowPlaces(grid, 8, 4, {1, 5});
  colPlaces(grid, 5, 0, {2, 5});
  colPlaces(grid, 5, 4, {2, 5});
  rowPlaces(grid, 5, 1, {2, 6});
  rowPlaces(grid, 5, 7, {2, 6});
  std::vector<std::vector<int>> order;
  for (const Elimination &e : Fish(2).findAll(grid)) {
    std::vector<int> base = e.justification->baseUnits;
    base.insert(base.begin(), e.digit);
    // A base is recorded only when it differs from the one before, so the eliminations of one fish
    // collapse to one entry.
    if (order.empty() || order.back() != base) order.push_back(base);
  }
  EXPECT_EQ(order, (std::vector<std::vector<int>>{{5, 1, 7}, {5, 9, 13}, {8, 3, 4}}));
}

TEST(FishTest, LinesNeedTwoToSizePlaces) {
  // A line with one place never joins; a line with three places is no X-Wing base.
  CandidateGrid grid = openGrid();
  rowPlaces(grid, 5, 1, {2, 6});
  rowPlaces(grid, 5, 7, {2, 6, 7});
  // Row 4's only place lies inside row 1's cover, so rows 1 and 4 would fit two columns if single
  // places counted.
  rowPlaces(grid, 5, 4, {2});
  EXPECT_TRUE(Fish(2).findAll(grid).empty());
}

TEST(FinnedFishTest, FinsMustShareOneGroupWhichBoundsTheTargets) {
  struct Case {
    const char *what;
    std::vector<int> secondRow;  // places of 5 in row 7; row 1 holds columns 2 and 6
    Candidates expected;
  };
  // With {2, 6, 7} the fin is row 7, column 7. Either the fish holds or the fin is 5, so a target
  // must lie in a cover column and in the fin's box: rows 6 and 8 of column 6.
  const Case cases[] = {
      {"one fin in box 8", {2, 6, 7}, withDigit(5, {cell(6, 6), cell(8, 6)})},
      {"fins in boxes 6 and 8", {0, 2, 6, 7}, {}},
      {"basic fish is not finned", {2, 6}, {}},
  };
  for (const Case &c : cases) {
    CandidateGrid grid = openGrid();
    rowPlaces(grid, 5, 1, {2, 6});
    rowPlaces(grid, 5, 7, c.secondRow);
    const std::vector<Elimination> found = FinnedFish(2).findAll(grid);
    EXPECT_EQ(candidatesOf(found), c.expected) << c.what;
    if (found.empty()) continue;
    const Justification &why = *found.front().justification;
    EXPECT_EQ(why.name, "Finned X-Wing");
    EXPECT_EQ(candidatesOf(why.pattern),
              withDigit(5, {cell(1, 2), cell(1, 6), cell(7, 2), cell(7, 6), cell(7, 7)}));
    EXPECT_EQ(why.baseUnits, (std::vector<int>{1, 7}));
    EXPECT_EQ(why.coverUnits, (std::vector<int>{11, 15}));
  }
}

TEST(FinnedFishTest, FinGroupIsTheIrregularGroup) {
  // The fin r8c8 moved into group 5; only the cover cells of group 5 lose 5.
  std::vector<int> map = squareGroupMap();
  // Swapping two entries keeps nine cells in each group. Row 5, column 6 now belongs to group 8,
  // so that cover cell keeps its 5.
  std::swap(map[cell(7, 7)], map[cell(5, 6)]);
  CandidateGrid grid = openGrid(false, map);
  rowPlaces(grid, 5, 1, {2, 6});
  rowPlaces(grid, 5, 7, {2, 6, 7});
  EXPECT_EQ(candidatesOf(FinnedFish(2).findAll(grid)), withDigit(5, {cell(3, 6), cell(4, 6)}));
}
