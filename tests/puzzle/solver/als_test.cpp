/*
 * Checks the listing of almost locked sets and the eliminations drawn from pairs of them. Bivalue
 * cells on an otherwise open grid keep the sets small enough to work out by hand, and the order of
 * results is part of what is tested.
 */
#include "puzzle/solver/als.h"

#include <gtest/gtest.h>

#include "solver_test_support.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

using namespace solver_test;

// Rows come first, then columns, then boxes, so r1c1 is listed three times. The pair is fifth,
// after both single cells of column 0.
TEST(AlsXzTest, SetsListedPerUnitAndBivalueCellsWithOneCommonDigitSkipped) {
  CandidateGrid grid = openGrid();
  keepOnly(grid, 0, "12");
  keepOnly(grid, cell(8, 0), "23");
  const std::vector<solver::detail::Als> sets = solver::detail::_almostLockedSets(grid);
  std::vector<int> cells;
  for (const solver::detail::Als &s : sets) cells.push_back(s.cells.front());
  // Column 0 also holds the two-cell set {r1c1, r9c1} with 1, 2, 3.
  EXPECT_EQ(cells, (std::vector<int>{0, 72, 0, 72, 0, 0, 72}));
  EXPECT_EQ(sets[4].cells, (std::vector<int>{0, 72}));
  EXPECT_EQ(sets[4].mask, 2 + 4 + 8);
  // {1,2} and {2,3} share just the 2, which leaves no second common digit to erase.
  EXPECT_TRUE(AlsXz().findAll(grid).empty());
}

// With 1 as the restricted digit the seven other cells of column 0 lose 2; then the roles swap and
// they lose 1, giving 7 + 7 = 14.
TEST(AlsXzTest, BothRestrictedDigitsEliminateInTurn) {
  CandidateGrid grid = openGrid();
  keepOnly(grid, 0, "12");
  keepOnly(grid, cell(8, 0), "12");
  const std::vector<Elimination> found = AlsXz().findAll(grid);
  const std::vector<int> column = {9, 18, 27, 36, 45, 54, 63};
  ASSERT_GE(found.size(), 14u);
  Candidates expected = withDigit(2, column);
  const Candidates ones = withDigit(1, column);
  expected.insert(expected.end(), ones.begin(), ones.end());
  EXPECT_EQ(candidatesOf(std::vector<Elimination>(found.begin(), found.begin() + 14)), expected);
  EXPECT_EQ(candidatesOf(found.front().justification->pattern), withDigit(2, {0, 72}));
  EXPECT_EQ(found.front().justification->name, "Almost Locked Set");
}

TEST(AlsXzTest, TwoCellSetClearsOnlyCellsOutsideBothSets) {
  // A = {r1c1 {2,3}, r1c2 {1,3}} holds 1, 2, 3; B = r5c2 {1,2}. 1 is restricted (r1c2 sees
  // r5c2), so 2 leaves every cell that sees r1c1 and r5c2 except r1c2, which lies in A.
  CandidateGrid grid = openGrid();
  keepOnly(grid, 0, "23");
  keepOnly(grid, 1, "13");
  keepOnly(grid, cell(4, 1), "12");
  Candidates targets;
  // Identifies one instance by address, since equal patterns can recur through other units. Don't
  // read through it after the loop.
  const Justification *instance = nullptr;
  for (const Elimination &e : AlsXz().findAll(grid)) {
    EXPECT_TRUE(e.cell != 0 && e.cell != 1 && e.cell != cell(4, 1)) << e.toString();
    if (!instance && candidatesOf(e.justification->pattern) == withDigit(2, {0, cell(4, 1)})) {
      instance = e.justification.get();
    }
    if (instance == e.justification.get()) targets.push_back({e.cell, e.digit});
  }
  EXPECT_EQ(targets, withDigit(2, {10, 19, 27, 36, 45}));
}
