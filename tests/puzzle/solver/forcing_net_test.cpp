#include "puzzle/solver/forcing_net.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "puzzle/solver/brute_force.h"
#include "solver_test_support.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

using namespace solver_test;

TEST(ForcingNetTest, StuckAssumptionsEliminateNothing) {
  EXPECT_TRUE(CellForcingNet().findAll(openGrid()).empty());
}

TEST(ForcingNetTest, ContradictionGivesTheLowestCandidateWithItsPath) {
  // r1c2 and r1c3 hold {1,2}: 1 or 2 in r1c1 leaves both with one digit, which clash.
  CandidateGrid grid = openGrid();
  keepOnly(grid, 1, "12");
  keepOnly(grid, 2, "12");
  const std::vector<Elimination> found = CellForcingNet().findAll(grid);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(candidatesOf(std::vector<Elimination>(found.begin(), found.begin() + 2)),
            (Candidates{{0, 1}, {0, 2}}));
  const Justification &why = *found.front().justification;
  EXPECT_EQ(why.name, "Forcing Net");
  EXPECT_EQ(candidatesOf(why.pattern), (Candidates{{0, 1}}));
  ASSERT_TRUE(why.chain);
  EXPECT_EQ(candidatesOf(*why.chain), (Candidates{{0, 1}, {1, 2}, {2, 2}}));
  EXPECT_EQ(candidatesOf(*solver::detail::_forcingPath(grid, 0, 2)),
            (Candidates{{0, 2}, {1, 1}, {2, 1}}));
}

TEST(ForcingNetTest, ReplayWithoutContradictionHasNoPath) {
  EXPECT_FALSE(solver::detail::_forcingPath(openGrid(), 40, 5));
}

TEST(ForcingNetTest, ContradictionChecks) {
  struct Case {
    const char *what;
    int cell;
    std::string keep;
    bool contradiction;
  };
  const Case cases[] = {
      {"all candidates", 0, "123456789", false},
      {"empty cell", 0, "", true},
  };
  for (const Case &c : cases) {
    CandidateGrid grid = openGrid();
    keepOnly(grid, c.cell, c.keep);
    EXPECT_EQ(solver::detail::_hasContradiction(grid), c.contradiction) << c.what;
  }
  // 9 with no place left in row 0.
  CandidateGrid homeless = openGrid();
  rowPlaces(homeless, 9, 0, {});
  EXPECT_TRUE(solver::detail::_hasContradiction(homeless));
  CandidateGrid copy = homeless.clone();
  EXPECT_TRUE(solver::detail::_propagate(copy));
}

TEST(ForcingNetTest, UnexplainedContradictionKeepsTheEliminationWithoutAPath) {
  // Row 8 has lost 9 altogether: every assumption fails. From r5c5 = 1, with no other 1 in
  // column 4, no step of the replay reaches row 8, so no path explains the failure.
  CandidateGrid grid = openGrid();
  rowPlaces(grid, 9, 8, {});
  colPlaces(grid, 1, 4, {4});
  EXPECT_FALSE(solver::detail::_forcingPath(grid, 40, 1));
  const std::vector<Elimination> found = CellForcingNet().findAll(grid);
  const auto it = std::find_if(found.begin(), found.end(),
                               [](const Elimination &e) { return e.cell == 40 && e.digit == 1; });
  ASSERT_NE(it, found.end());
  EXPECT_FALSE(it->justification->chain);
  // From r1c1 = 1 the column reaches r9c1, which explains the homeless 9.
  ASSERT_TRUE(found.front().justification->chain);
  EXPECT_EQ(candidatesOf(*found.front().justification->chain), (Candidates{{0, 1}, {72, 9}}));
}

TEST(ForcingNetTest, PathsOfARealStateRunFromTheAssumption) {
  // A sparse irregular X puzzle, whose start already gives the forcing net work.
  const CandidateGrid grid = gridOf(
      "..6.........7................1....5....8.........................4..5..2...9..... "
      "111111222000111225030000255033422255336444455336744558366747788366747888666777888 x");
  const std::vector<Elimination> found = CellForcingNet().findAll(grid);
  ASSERT_FALSE(found.empty());
  for (const Elimination &e : found) {
    ASSERT_TRUE(e.justification->chain) << e.toString();
    const std::vector<Literal> &path = *e.justification->chain;
    EXPECT_EQ(path.front(), (Literal{e.cell, e.digit}));
    EXPECT_GE(path.size(), 2u);
    std::set<int> cells;
    for (const Literal &l : path) cells.insert(l.cell);
    EXPECT_EQ(cells.size(), path.size()) << "a path visits each cell once";
  }
}
