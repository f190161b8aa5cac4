/*
 * Checks which single _findSingle reports when several, one or none exist, on open grids that lose
 * candidates until the wanted cell or unit has one left. A naked single comes before a hidden one,
 * and a hidden single's row before its column. Units count rows from 0, columns from 9, groups
 * from 18, and the main diagonal is 27.
 */
#include "puzzle/solver/singles.h"

#include <gtest/gtest.h>

#include "solver_test_support.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

using namespace solver_test;

TEST(SinglesTest, NakedSingleAnywhereWinsOverHiddenSingles) {
  CandidateGrid grid = openGrid();
  rowPlaces(grid, 4, 0, {5});  // 4 fits only r1c6 in row 0
  keepOnly(grid, 80, "9");
  const std::optional<Confirmation> single = solver::detail::_findSingle(grid);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->name, "Naked Single");
  EXPECT_EQ(single->cell, 80);
  EXPECT_EQ(single->digit, 9);
  // Cell 80 is row 8, column 8, box 8, and a naked single names all three: 8, 9 + 8 and 18 + 8.
  EXPECT_EQ(single->units, (std::vector<int>{8, 17, 26}));
  EXPECT_EQ(candidatesOf(single->literals), (Candidates{{80, 9}}));
}

TEST(SinglesTest, HiddenSingleNamesTheFirstUnitWhereTheDigitHasOnePlace) {
  struct Case {
    const char *what;
    bool isX;
    std::vector<int> removeFrom;  // digit 4 leaves these cells
    int unit;
  };
  // r3c3 (cell 30) alone for 4 in its column and then also in its box and row.
  std::vector<int> column, box, rowAndColumn;
  for (int r = 0; r < 9; ++r) {
    if (r != 3) column.push_back(cell(r, 3));
  }
  box = column;
  for (int c : {31, 32, 39, 40, 41}) box.push_back(c);
  // Cell 30 becomes the only place for 4 both in row 3 and in column 3 (unit 12); the row is
  // reported.
  rowAndColumn = column;
  for (int c = 0; c < 9; ++c) {
    if (c != 3) rowAndColumn.push_back(cell(3, c));
  }
  const Case cases[] = {
      {"column only", false, column, 12},
      {"column and box", false, box, 12},
      {"row before column", false, rowAndColumn, 3},
  };
  for (const Case &c : cases) {
    CandidateGrid grid = openGrid(c.isX);
    removeDigit(grid, 4, c.removeFrom);
    const std::optional<Confirmation> single = solver::detail::_findSingle(grid);
    ASSERT_TRUE(single) << c.what;
    EXPECT_EQ(single->name, "Hidden Single") << c.what;
    EXPECT_EQ(single->cell, 30) << c.what;
    EXPECT_EQ(single->units, std::vector<int>{c.unit}) << c.what;
  }
}

TEST(SinglesTest, NoSingleInAnOpenGridAndAnEmptyCellIsNone) {
  CandidateGrid grid = openGrid();
  EXPECT_FALSE(solver::detail::_findSingle(grid));
  keepOnly(grid, 10, "");
  EXPECT_FALSE(solver::detail::_findSingle(grid));
}

TEST(SinglesTest, DiagonalIsAUnitOnXBoards) {
  std::vector<int> others;
  // These cells are the main diagonal without cell 0. Rows, columns and boxes still keep several
  // places for 6.
  for (int i = 1; i < 9; ++i) others.push_back(10 * i);
  CandidateGrid plain = openGrid(false), x = openGrid(true);
  removeDigit(plain, 6, others);
  removeDigit(x, 6, others);
  EXPECT_FALSE(solver::detail::_findSingle(plain));
  const std::optional<Confirmation> single = solver::detail::_findSingle(x);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->cell, 0);
  EXPECT_EQ(single->units, std::vector<int>{27});
}
