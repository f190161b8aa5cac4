#include "puzzle/solver/forcing_net.h"

#include <gtest/gtest.h>

#include "puzzle/solver/brute_force.h"
#include "solver_test_support.h"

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
  EXPECT_EQ(candidatesOf(*_forcingPath(grid, 0, 2)), (Candidates{{0, 2}, {1, 1}, {2, 1}}));
}

TEST(ForcingNetTest, ReplayWithoutContradictionHasNoPath) {
  EXPECT_FALSE(_forcingPath(openGrid(), 40, 5));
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
    EXPECT_EQ(_hasContradiction(grid), c.contradiction) << c.what;
  }
  // 9 with no place left in row 0.
  CandidateGrid homeless = openGrid();
  rowPlaces(homeless, 9, 0, {});
  EXPECT_TRUE(_hasContradiction(homeless));
  CandidateGrid copy = homeless.clone();
  EXPECT_TRUE(_propagate(copy));
}
