/*
 * Checks the candidate grid that the solver works on, together with the bit helpers and the text
 * forms of its records. A cell has a value, 0 while open, and a mask in which bit d stands for
 * digit d. Placing a digit reduces the cell's mask to that bit and clears the digit from open
 * peers.
 */
#include "puzzle/solver/candidate_grid.h"

#include <gtest/gtest.h>

#include "puzzle/solver/solver_bits.h"
#include "puzzle/solver/solver_records.h"
#include "solver_test_support.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

using namespace solver_test;

TEST(CandidateGridTest, OpenGridHasEveryCandidateAndTheUnitsOfItsVariant) {
  const CandidateGrid plain = openGrid();
  const CandidateGrid x = openGrid(true);
  for (int c = 0; c < 81; ++c) {
    // 1022 is 2 + 4 + ... + 512, that is bits 1 to 9; bit 0 is unused.
    EXPECT_EQ(plain.mask(c), 1022);
    EXPECT_EQ(plain.value(c), 0);
  }
  EXPECT_EQ(plain.unitCount(), 27);
  EXPECT_EQ(x.unitCount(), 29);
  // The centre is the one cell on both diagonals: row 4, column 9 + 4, box 18 + 4, then 27 and 28.
  EXPECT_EQ(x.unitsOf(40), (std::vector<int>{4, 13, 22, 27, 28}));
  EXPECT_EQ(plain.solution(), nullptr);
}

// Missing values and the out-of-range 12 are read as open, and missing group entries as 0. Two
// cells are in group 1, so group 0, unit 18, is left with 81 - 2 = 79.
TEST(CandidateGridTest, ShortInputsAreReadAsOpenCellsAndGroupZero) {
  const CandidateGrid grid({5, 0, 12}, {1, 1}, false);
  EXPECT_EQ(grid.value(0), 5);
  EXPECT_EQ(grid.value(2), 0);
  EXPECT_EQ(grid.groupOf(80), 0);
  EXPECT_EQ(grid.groupOf(1), 1);
  EXPECT_EQ(grid.units()[18].size(), 79u);
}

TEST(CandidateGridTest, ConstructorPlacesCluesAndClearsOnlyOpenPeers) {
  std::vector<int> values(81, 0);
  values[cell(0, 1)] = 5;
  CandidateGrid grid(values, squareGroupMap(), false);
  EXPECT_EQ(grid.mask(cell(0, 1)), 1 << 5);
  EXPECT_FALSE(grid.has(cell(0, 8), 5));
  EXPECT_FALSE(grid.has(cell(8, 1), 5));
  EXPECT_FALSE(grid.has(cell(2, 2), 5));
  // r4c4 shares no row, column or box with r1c2, so it keeps the 5.
  EXPECT_TRUE(grid.has(cell(3, 3), 5));
  // A placed peer keeps its mask even when it holds the digit being placed.
  grid._set(cell(0, 4), 5);
  EXPECT_EQ(grid.mask(cell(0, 1)), 1 << 5);
  EXPECT_EQ(grid.value(cell(0, 1)), 5);
}

TEST(CandidateGridTest, ConfirmPlacesCandidatesAndChecksPlacedCells) {
  struct Case {
    const char *what;
    int cell, digit;
    bool result;
    int valueAfter;
  };
  // r5c1 has lost 7 to the clue in r1c1, so confirming it fails and the cell stays open. On a
  // filled cell, confirm just compares the digits.
  const Case cases[] = {
      {"candidate of an open cell", cell(4, 4), 3, true, 3},
      {"digit the open cell lost", cell(4, 0), 7, false, 0},
      {"placed cell, its own digit", cell(0, 0), 7, true, 7},
      {"placed cell, another digit", cell(0, 0), 2, false, 7},
  };
  for (const Case &c : cases) {
    std::vector<int> values(81, 0);
    values[0] = 7;
    CandidateGrid grid(values, squareGroupMap(), false);
    const std::array<int, 81> before = grid.candidates();
    EXPECT_EQ(grid.confirm(c.cell, c.digit), c.result) << c.what;
    EXPECT_EQ(grid.value(c.cell), c.valueAfter) << c.what;
    // A refused call, or any call on the filled r1c1, must leave all masks alone. The one
    // remaining case does place a digit and so changes its peers.
    if (!c.result || c.cell == 0) {
      EXPECT_EQ(grid.candidates(), before) << c.what;
    }
  }
}

TEST(CandidateGridTest, CloneIsIndependentAndSharesTheSolution) {
  CandidateGrid grid = openGrid();
  grid.setSolution(std::vector<int>(81, 1));
  CandidateGrid copy = grid.clone();
  copy._set(0, 4);
  copy.eliminate(80, 9);
  EXPECT_EQ(grid.value(0), 0);
  EXPECT_EQ(grid.mask(80), 1022);
  // r1c2 is a peer of the cell filled in the copy, so this would fail if both grids shared their
  // masks.
  EXPECT_TRUE(grid.has(1, 4));
  // Compares addresses: the solution and the geometry are shared between clones, not copied.
  EXPECT_EQ(copy.solution(), grid.solution());
  EXPECT_EQ(&copy.geometry(), &grid.geometry());
}

// Combinations follow the positions of the input, not its values, so {3, 1, 2} isn't sorted.
// Asking for more items than there are gives no combination, and 4 out of 9 gives 126.
TEST(SolverBitsTest, CombosComeInLexicographicOrder) {
  using solver::detail::_allCombos;
  EXPECT_EQ(
      solver::detail::_allCombos<int>({10, 11, 12, 13}, 2),
      (std::vector<std::vector<int>>{{10, 11}, {10, 12}, {10, 13}, {11, 12}, {11, 13}, {12, 13}}));
  EXPECT_EQ(solver::detail::_allCombos<int>({3, 1, 2}, 3),
            (std::vector<std::vector<int>>{{3, 1, 2}}));
  EXPECT_TRUE(solver::detail::_allCombos<int>({1, 2}, 3).empty());
  EXPECT_EQ(solver::detail::_allCombos<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}, 4).size(), 126u);
  EXPECT_EQ(solver::detail::_digits(2 + 16 + 512), (std::vector<int>{1, 4, 9}));
  EXPECT_EQ(solver::detail::_popcount(1022), 9);
}

// Cells are printed with rows and columns from 1: cell 10 is 1 * 9 + 1, hence r2c2.
TEST(SolverRecordsTest, TextFormsAndSingleHints) {
  auto why = std::make_shared<const Justification>(Justification{"X-Wing", {}, {}, {}, {}});
  EXPECT_EQ((Literal{10, 3}).toString(), "r2c2=3");
  EXPECT_EQ((Elimination{80, 9, why}).toString(), "erase 9 @ r9c9  [X-Wing]");
  const Confirmation single{4, 6, "Hidden Single", {{4, 6}}, {0}};
  EXPECT_EQ(single.toString(), "place 6 @ r1c5  [Hidden Single]");

  const ArrowHint plain = ArrowHint::single(single, {});
  // An empty premise list yields no chain at all, which is how callers tell a direct single from
  // one that needed eliminations.
  EXPECT_FALSE(plain.chain.has_value());
  EXPECT_EQ(plain.name, "Hidden Single");
  EXPECT_EQ(plain.baseUnits, std::vector<int>{0});
  EXPECT_TRUE(plain.coverUnits.empty() && plain.eliminations.empty());
  const ArrowHint withPremises = ArrowHint::single(single, {{5, 6}, {7, 6}});
  ASSERT_TRUE(withPremises.chain.has_value());
  EXPECT_EQ(withPremises.chain->size(), 2u);
  EXPECT_EQ(candidatesOf(withPremises.pattern), (Candidates{{4, 6}}));
}
