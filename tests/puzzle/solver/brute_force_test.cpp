/*
 * Checks the last-resort move, which compares candidates with completed grids. If the grid carries
 * a known solution, a single wrong candidate is erased; without one, the candidates found in no
 * completion go all at once. The expected lists come from solution_search or from a formula,
 * independently of the move under test.
 */
#include "puzzle/solver/brute_force.h"

#include <gtest/gtest.h>

#include "puzzle/solver/arrow_engine.h"
#include "puzzle/solver/solver_bits.h"
#include "solution_search.h"
#include "solver_test_support.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

using namespace solver_test;

namespace {

// Shifts each row by 3 and each band by 1 more, which keeps rows, columns and boxes free of
// repeats. For r5c1, r = 4 gives (12 + 1 + 0) % 9 + 1 = 5.
std::vector<int> patternSolution() {
  std::vector<int> s(81);
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) s[cell(r, c)] = (r * 3 + r / 3 + c) % 9 + 1;
  }
  return s;
}

const char *kPuzzle =
    ".................1.....2.3......3.2...1.4......5....6..3......4.7..8...962...7...";

}  // namespace

// r1c1 holds just its right digit, so the search moves on to r1c2, where 2 is right and 5 is the
// lowest wrong one. When the solution has 0 there, r1c2 is skipped and r1c3, whose solution is 3,
// loses 1.
TEST(BruteForceTest, KnownSolutionGivesTheLowestWrongDigitOfTheFirstCell) {
  struct Case {
    const char *what;
    bool zeroSecondCell;
    Candidates expected;
  };
  const std::vector<int> solution = patternSolution();  // r1: 1 2 3 4 5 6 7 8 9
  const Case cases[] = {
      {"second cell", false, {{1, 5}}},
      {"solution 0 passes the cell over", true, {{2, 1}}},
  };
  for (const Case &c : cases) {
    CandidateGrid grid = openGrid();
    keepOnly(grid, 0, "1");
    keepOnly(grid, 1, "259");
    std::vector<int> s = solution;
    if (c.zeroSecondCell) s[1] = 0;
    grid.setSolution(s);
    const std::vector<Elimination> found = BruteForceElim().findAll(grid);
    EXPECT_EQ(candidatesOf(found), c.expected) << c.what;
    EXPECT_EQ(found.front().justification->name, "Brute Force");
    EXPECT_EQ(candidatesOf(found.front().justification->pattern), c.expected);
  }
}

TEST(BruteForceTest, WithoutSolutionEveryWrongCandidateGoesInCellOrder) {
  CandidateGrid grid = gridOf(kPuzzle);
  const std::vector<int> solution = *solution_search::first(grid);
  const ArrowEngine engine;
  // Ordinary steps thin out the candidates first. No solution is set on the grid, so the move has
  // to find the completion itself.
  for (int i = 0; i < 40; ++i) engine.step(grid);
  Candidates wrong;
  for (int c = 0; c < 81; ++c) {
    if (!grid.isOpen(c)) continue;
    for (int d = 1; d <= 9; ++d) {
      if (grid.has(c, d) && d != solution[c]) wrong.push_back({c, d});
    }
  }
  // Stops the comparison from passing on two empty lists.
  ASSERT_FALSE(wrong.empty());
  EXPECT_EQ(candidatesOf(BruteForceElim().findAll(grid)), wrong);
}

TEST(BruteForceTest, WithoutSolutionKeepsEveryDigitOfSomeCompletion) {
  // Eight completions: the last two rows are open and so are a few cells above them.
  const CandidateGrid grid =
      gridOf("9.3.6874.862.349.14179528367.6893.2528.6..3....5.71.6.138529.7...................");
  std::vector<std::vector<int>> completions;
  solution_search::collect(grid, 1000, completions);
  // With a single completion this would repeat the previous test.
  ASSERT_GE(completions.size(), 2u);
  Candidates expected;
  for (int c = 0; c < 81; ++c) {
    if (!grid.isOpen(c)) continue;
    for (int d = 1; d <= 9; ++d) {
      // A digit stays if at least one completion has it in this cell, even when others differ.
      const bool seen = std::any_of(completions.begin(), completions.end(),
                                    [&](const std::vector<int> &s) { return s[c] == d; });
      if (grid.has(c, d) && !seen) expected.push_back({c, d});
    }
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(candidatesOf(BruteForceElim().findAll(grid)), expected);

  // Without any completion every candidate goes.
  CandidateGrid dead = grid.clone();
  keepOnly(dead, cell(8, 8), "");
  size_t candidates = 0;
  for (int c = 0; c < 81; ++c)
    candidates += dead.isOpen(c) ? solver::detail::_popcount(dead.mask(c)) : 0;
  EXPECT_EQ(BruteForceElim().findAll(dead).size(), candidates);
}

// _brute answers whether a completion exists.
TEST(BruteForceTest, BruteReportsWhetherTheGridCanBeCompleted) {
  CandidateGrid solvable = gridOf(kPuzzle);
  EXPECT_TRUE(solver::detail::_brute(solvable));
  CandidateGrid broken = gridOf(kPuzzle);
  keepOnly(broken, 0, "");
  EXPECT_FALSE(solver::detail::_brute(broken));
  // Two clues that clash through the row.
  std::vector<int> values(81, 0);
  values[0] = 5;
  CandidateGrid clash(values, squareGroupMap(), false);
  // _set doesn't reject the clash: r1c1 keeps its 5 and r1c9 gets a second one. Open cells lose no
  // digit but 5, so the conflict lies between the filled cells.
  clash._set(8, 5);
  rowPlaces(clash, 5, 0, {});
  EXPECT_FALSE(solver::detail::_brute(clash));
}
