#include "puzzle/solver/locked_candidates.h"

#include <gtest/gtest.h>

#include "solver_test_support.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

using namespace solver_test;

namespace {

// Box 0 gains r1c4 and gives r3c3 to box 1: row 0's cells 0..3 all lie in group 0.
std::vector<int> irregularMap() {
  std::vector<int> map = squareGroupMap();
  map[cell(0, 3)] = 0;
  map[cell(2, 2)] = 1;
  return map;
}

}  // namespace

TEST(LockedCandidatesTest, PairInRowAndBoxClearsTheOtherUnitFromEachSide) {
  // 5 only at r1c1 and r1c2 in row 0: the box loses 5 (base row 0, cover box 0).
  CandidateGrid fromRow = openGrid();
  rowPlaces(fromRow, 5, 0, {0, 1});
  const std::vector<Elimination> rowSide = LockedCandidates().findAll(fromRow);
  EXPECT_EQ(candidatesOf(rowSide), withDigit(5, {9, 10, 11, 18, 19, 20}));
  EXPECT_EQ(rowSide.front().justification->baseUnits, std::vector<int>{0});
  EXPECT_EQ(rowSide.front().justification->coverUnits, std::vector<int>{18});
  EXPECT_EQ(candidatesOf(rowSide.front().justification->pattern), withDigit(5, {0, 1}));

  // The same two cells as the box's only places: the row loses 5 (base box 0).
  CandidateGrid fromBox = openGrid();
  removeDigit(fromBox, 5, {2, 9, 10, 11, 18, 19, 20});
  const std::vector<Elimination> boxSide = LockedCandidates().findAll(fromBox);
  EXPECT_EQ(candidatesOf(boxSide), withDigit(5, {3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(boxSide.front().justification->baseUnits, std::vector<int>{18});
  EXPECT_EQ(boxSide.front().justification->coverUnits, std::vector<int>{0});
}

TEST(LockedCandidatesTest, IrregularGroupAndPlaceCounts) {
  struct Case {
    const char *what;
    std::vector<int> rowCols;  // the places of 1 left in row 0
    Candidates expected;
  };
  const Case cases[] = {
      {"four places are never locked", {0, 1, 2, 3}, {}},
      {"three places inside group 0", {1, 2, 3}, withDigit(1, {9, 10, 11, 18, 19})},
  };
  for (const Case &c : cases) {
    CandidateGrid grid = openGrid(false, irregularMap());
    rowPlaces(grid, 1, 0, c.rowCols);
    EXPECT_EQ(candidatesOf(LockedCandidates().findAll(grid)), c.expected) << c.what;
  }
}

TEST(LockedCandidatesTest, DiagonalTakesPartOnXBoards) {
  // 2 on the main diagonal only in r1c1 and r2c2, which share box 0.
  std::vector<int> diagonal;
  for (int i = 2; i < 9; ++i) diagonal.push_back(10 * i);
  CandidateGrid grid = openGrid(true);
  removeDigit(grid, 2, diagonal);
  const std::vector<Elimination> found = LockedCandidates().findAll(grid);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().justification->baseUnits, std::vector<int>{27});
  EXPECT_EQ(found.front().justification->coverUnits, std::vector<int>{18});
  EXPECT_EQ(candidatesOf(found), withDigit(2, {1, 2, 9, 11, 18, 19}));
}
