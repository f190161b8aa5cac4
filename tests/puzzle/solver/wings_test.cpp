/*
 * Checks the wing techniques and the empty rectangle, which rest on an either-or argument:
 * whichever way a pivot or a two-place link turns out, the target cell loses the digit. Each grid
 * starts open and is cut down to one such pattern, so the expected lists are complete. The near
 * misses break one condition at a time and must give nothing.
 */
#include "puzzle/solver/wings.h"

#include <gtest/gtest.h>

#include "puzzle/solver/empty_rectangle.h"
#include "solver_test_support.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

using namespace solver_test;

TEST(XYWingTest, TargetsSeeBothWingsButNeedNotSeeThePivot) {
  CandidateGrid grid = openGrid();
  keepOnly(grid, 0, "12");
  keepOnly(grid, cell(0, 4), "13");
  keepOnly(grid, cell(3, 0), "23");
  const std::vector<Elimination> found = XYWing().findAll(grid);
  // If cell 0 is 1, the wing in row 0 is 3; if it is 2, the wing in column 0 is 3. Row 3, column 4
  // sees both.
  EXPECT_EQ(candidatesOf(found), (Candidates{{cell(3, 4), 3}}));
  EXPECT_EQ(candidatesOf(found.front().justification->pattern),
            withDigit(3, {cell(0, 4), cell(3, 0)}));
}

TEST(XYZWingTest, TargetsSeeThePivotAndBothWings) {
  CandidateGrid grid = openGrid();
  keepOnly(grid, 0, "123");
  keepOnly(grid, 1, "13");
  keepOnly(grid, 9, "23");
  const std::vector<Elimination> found = XYZWing().findAll(grid);
  // The pivot may itself be 3 here, so targets must see all three cells, which leaves the rest of
  // box 0.
  EXPECT_EQ(candidatesOf(found), withDigit(3, {2, 10, 11, 18, 19, 20}));
  EXPECT_EQ(candidatesOf(found.front().justification->pattern), withDigit(3, {0, 1, 9}));
  EXPECT_TRUE(XYWing().findAll(grid).empty());
}

TEST(WWingTest, StrongLinkDigitDecidesWhichDigitGoes) {
  struct Case {
    const char *what;
    int d;  // second cell, {4,7} like r1c1
    int linkDigit;
    Candidates expected;
  };
  const Case cases[] = {
      {"link on 7 clears 4", cell(4, 8), 7, withDigit(4, {cell(0, 8), cell(4, 0)})},
      {"link on 4 clears 7", cell(4, 8), 4, withDigit(7, {cell(0, 8), cell(4, 0)})},
      {"cells that see each other", cell(0, 8), 7, {}},
  };
  for (const Case &c : cases) {
    CandidateGrid grid = openGrid();
    keepOnly(grid, 0, "47");
    keepOnly(grid, c.d, "47");
    // The link cells lie in the columns of the two pair cells. With 7 in one of them, the pair
    // cell in that column cannot be 7 and is 4, so 4 goes from cells that see both pair cells.
    rowPlaces(grid, c.linkDigit, 6, {0, 8});
    const std::vector<Elimination> found = WWing().findAll(grid);
    EXPECT_EQ(candidatesOf(found), c.expected) << c.what;
    if (found.empty()) continue;
    EXPECT_EQ(found.front().justification->baseUnits, std::vector<int>{6});
    EXPECT_EQ(found.front().justification->pattern.front().cell, 0);
  }
}

TEST(WWingTest, LinkUnitWithThreePlacesGivesNothing) {
  CandidateGrid grid = openGrid();
  keepOnly(grid, 0, "47");
  keepOnly(grid, cell(4, 8), "47");
  // With a third place in column 4, 7 could miss both link columns, so neither pair cell is
  // forced.
  rowPlaces(grid, 7, 6, {0, 4, 8});
  EXPECT_TRUE(WWing().findAll(grid).empty());
}

TEST(EmptyRectangleTest, CrossInAGroupWithALinkOutsideIt) {
  struct Case {
    const char *what;
    std::vector<int> boxPlaces;  // cells of box 0 that keep 1
    Candidates expected;
  };
  const std::vector<int> box0 = {0, 1, 2, 9, 10, 11, 18, 19, 20};
  // Row 5 has its 1 in column 1 or 6. In column 6 it rules out row 1, column 6 directly; in column
  // 1 it pushes the box's 1 into row 1, with the same result. The six places fail because cell 0
  // lies off the cross.
  const Case cases[] = {
      {"cross on row 1 and column 1", {1, 9, 10, 11, 19}, {{cell(1, 6), 1}}},
      {"places in a single row", {9, 10, 11}, {}},
      {"six places", {0, 1, 9, 10, 11, 19}, {}},
  };
  for (const Case &c : cases) {
    CandidateGrid grid = openGrid();
    for (int b : box0) {
      if (std::find(c.boxPlaces.begin(), c.boxPlaces.end(), b) == c.boxPlaces.end())
        grid.eliminate(b, 1);
    }
    rowPlaces(grid, 1, 5, {1, 6});
    const std::vector<Elimination> found = EmptyRectangle().findAll(grid);
    EXPECT_EQ(candidatesOf(found), c.expected) << c.what;
    if (found.empty()) continue;
    const Justification &why = *found.front().justification;
    // Group 0, row 1 and column 1 (9 + 1); the link's row 5 is not among them.
    EXPECT_EQ(why.baseUnits, (std::vector<int>{18, 1, 10}));
    Candidates pattern = withDigit(1, c.boxPlaces);
    pattern.push_back({cell(5, 1), 1});
    pattern.push_back({cell(5, 6), 1});
    EXPECT_EQ(candidatesOf(why.pattern), pattern);
  }
}

TEST(EmptyRectangleTest, IrregularGroupBoundsTargetsAndLinks) {
  // Group 0 takes r1c4 and gives r3c3 away. 1 in group 0: r1c1 r1c3 r1c4 and r2c2 r3c2, a
  // cross on row 0 and column 1. Links in rows 5 and 6 point at r1c7 and at r1c4, which
  // lies inside the group and so is no target.
  std::vector<int> map = squareGroupMap();
  map[cell(0, 3)] = 0;
  map[cell(2, 2)] = 1;
  CandidateGrid grid = openGrid(false, map);
  // Cell 1, where row 0 and column 1 meet, loses its 1 too: the cross does not need its centre.
  removeDigit(grid, 1, {1, 9, 11, 18});
  rowPlaces(grid, 1, 5, {1, 6});
  rowPlaces(grid, 1, 6, {1, 3});
  const std::vector<Elimination> found = EmptyRectangle().findAll(grid);
  EXPECT_EQ(candidatesOf(found), (Candidates{{cell(0, 6), 1}}));
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().justification->baseUnits, (std::vector<int>{18, 0, 10}));
}
