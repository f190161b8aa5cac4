/*
 * Checks naked subsets, whose cells hold no digits but the subset's, and hidden ones, whose digits
 * have no other place in a unit. The first clear their digits from the unit's other cells, the
 * second clear the other digits from their own cells. The justifications differ too: a hidden pair
 * names its base unit, while the naked triple leaves baseUnits empty.
 */
#include "puzzle/solver/subsets.h"

#include <gtest/gtest.h>

#include "solver_test_support.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

using namespace solver_test;

TEST(NakedSubsetTest, TripleClearsItsDigitsAndNamesEveryCellInThePattern) {
  CandidateGrid grid = openGrid();
  keepOnly(grid, 0, "12");
  keepOnly(grid, 1, "23");
  keepOnly(grid, 2, "13");
  const NakedSubset triple(3);
  EXPECT_EQ(triple.name(), "Naked Triple");
  const std::vector<Elimination> found = triple.findAll(grid);
  // Row 0 first, cell by cell and digit by digit; then box 0.
  ASSERT_GE(found.size(), 6u);
  EXPECT_EQ(candidatesOf(std::vector<Elimination>(found.begin(), found.begin() + 6)),
            (Candidates{{3, 1}, {3, 2}, {3, 3}, {4, 1}, {4, 2}, {4, 3}}));
  // Three digits times six cells, once for the rest of row 0 and once for the rest of box 0.
  EXPECT_EQ(found.size(), 18u + 18u);
  // Cell 1 holds only 2 and 3, yet is listed under digit 1: the pattern names the whole triple
  // with the digit being cleared.
  EXPECT_EQ(candidatesOf(found[0].justification->pattern), withDigit(1, {0, 1, 2}));
  EXPECT_EQ(candidatesOf(found[1].justification->pattern), withDigit(2, {0, 1, 2}));
  // Entries 0 and 3 clear digit 1 from cells 3 and 4, and share one justification.
  EXPECT_EQ(found[0].justification, found[3].justification);
  EXPECT_TRUE(found[0].justification->baseUnits.empty());
}

TEST(NakedSubsetTest, PairWithNothingToClearYieldsNothing) {
  CandidateGrid grid = openGrid();
  // These are the other cells of row 0 and box 0, the two units that cells 0 and 1 share.
  for (int c : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18, 19, 20}) keepOnly(grid, c, "3456789");
  keepOnly(grid, 0, "12");
  keepOnly(grid, 1, "12");
  EXPECT_TRUE(NakedSubset(2).findAll(grid).empty());
}

TEST(HiddenSubsetTest, PairClearsTheOtherDigitsOfItsCells) {
  struct Case {
    const char *what;
    std::string pairMasks;
    Candidates expected;
  };
  const Case cases[] = {
      {"cells with other digits",
       "123456789",
       {{0, 3},
        {0, 4},
        {0, 5},
        {0, 6},
        {0, 7},
        {0, 8},
        {0, 9},
        {1, 3},
        {1, 4},
        {1, 5},
        {1, 6},
        {1, 7},
        {1, 8},
        {1, 9}}},
      {"cells holding only the pair", "12", {}},
  };
  for (const Case &c : cases) {
    CandidateGrid grid = openGrid();
    rowPlaces(grid, 1, 0, {0, 1});
    rowPlaces(grid, 2, 0, {0, 1});
    keepOnly(grid, 0, c.pairMasks);
    keepOnly(grid, 1, c.pairMasks);
    const std::vector<Elimination> found = HiddenSubset(2).findAll(grid);
    std::vector<Elimination> rowZero;
    for (const Elimination &e : found) {
      if (e.justification->baseUnits == std::vector<int>{0}) rowZero.push_back(e);
    }
    EXPECT_EQ(candidatesOf(rowZero), c.expected) << c.what;
    if (!rowZero.empty()) {
      // The pattern holds the pair's own candidates, which stay, not the ones cleared.
      EXPECT_EQ(candidatesOf(rowZero.front().justification->pattern),
                (Candidates{{0, 1}, {0, 2}, {1, 1}, {1, 2}}));
      EXPECT_EQ(rowZero.front().justification->name, "Hidden Pair");
    }
  }
}

TEST(HiddenSubsetTest, PlacedDigitsTakeNoPart) {
  // Row 0 holds 1..6 placed; 7, 8, 9 fill the three open cells: no hidden triple to act on.
  std::vector<int> values(81, 0);
  for (int c = 0; c < 6; ++c) values[c] = c + 1;
  CandidateGrid grid(values, squareGroupMap(), false);
  for (const Elimination &e : HiddenSubset(3).findAll(grid)) {
    EXPECT_NE(e.justification->baseUnits, std::vector<int>{0});
  }
}
