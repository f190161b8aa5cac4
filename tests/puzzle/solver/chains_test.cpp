/*
 * Checks strong links and the two chain moves built on them or on bivalue cells. A strong link
 * joins the last two places of a digit in a unit; X-Chain follows one digit through such links,
 * while XY-Chain passes through cells with two candidates. Both walk a chain from either end, so
 * the same eliminations can appear twice, and both stop at eight cells. firstInstance picks out
 * the eliminations of the first chain found.
 */
#include "puzzle/solver/chains.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "solver_test_support.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

using namespace solver_test;

// Clearing 1 from the rest of the box makes the box a second unit with the same two places.
// Partners are kept once per unit, so {1, 1} isn't merged.
TEST(StrongLinksTest, PairAloneInRowAndBoxIsListedTwice) {
  CandidateGrid grid = openGrid();
  rowPlaces(grid, 1, 0, {0, 1});
  removeDigit(grid, 1, {9, 10, 11, 18, 19, 20});
  const StrongLinkTable table = solver::detail::_strongLinks(grid, 1);
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(table.entries[0].first, 0);
  EXPECT_EQ(table.entries[0].second, (std::vector<int>{1, 1}));
  EXPECT_EQ(table.partners(1), (std::vector<int>{0, 0}));
  EXPECT_FALSE(table.isKey(2));
}

// The row makes the link and the box supplies the targets: its six other cells see both ends. The
// chain is found as r1c1-r1c2 and again reversed, so the list is doubled.
TEST(XChainTest, SingleStrongLinkInsideABoxActsFromBothEnds) {
  CandidateGrid grid = openGrid();
  rowPlaces(grid, 1, 0, {0, 1});
  const std::vector<Elimination> found = XChain().findAll(grid);
  const Candidates box = withDigit(1, {9, 10, 11, 18, 19, 20});
  Candidates twice = box;
  twice.insert(twice.end(), box.begin(), box.end());
  EXPECT_EQ(candidatesOf(found), twice);
  EXPECT_EQ(candidatesOf(*found.front().justification->chain), withDigit(1, {0, 1}));
  EXPECT_EQ(candidatesOf(*found.back().justification->chain), withDigit(1, {1, 0}));
}

TEST(XChainTest, SkyscraperIsAFourCellChain) {
  // Columns 0 and 4 hold 1 only in rows 0/4 and 0/5; row 0 links the two.
  CandidateGrid grid = openGrid();
  colPlaces(grid, 1, 0, {0, 4});
  colPlaces(grid, 1, 4, {0, 5});
  const std::vector<Elimination> all = XChain().findAll(grid);
  ASSERT_FALSE(all.empty());
  const std::vector<Elimination> first = firstInstance(all);
  // These see both ends, r5c1 and r6c5, through a row and a box: r5c4 and r5c6, then r6c2 and
  // r6c3. r5c5 and r6c1 do too, but their 1 is already gone.
  EXPECT_EQ(candidatesOf(first), withDigit(1, {cell(4, 3), cell(4, 5), cell(5, 1), cell(5, 2)}));
  const Justification &why = *first.front().justification;
  EXPECT_EQ(candidatesOf(*why.chain), withDigit(1, {cell(4, 0), 0, 4, cell(5, 4)}));
  EXPECT_EQ(candidatesOf(why.pattern), withDigit(1, {cell(4, 0), cell(5, 4)}));
}

namespace {

// Bivalue cells along a path in which only neighbours see each other; the i-th cell holds
// i+1 and i+2, the last one n and 1, so the chain closes on 1 after n cells.
CandidateGrid pathGrid(int n) {
  // Steps alternate between a shared row and a shared column. There are nine cells, so n can't
  // exceed 9, which is also the highest digit written below.
  const int path[] = {0, 1, 28, 29, 56, 57, 12, 13, 40};
  CandidateGrid grid = openGrid();
  for (int i = 0; i < n; ++i) {
    // For n = 8 the cells hold 12, 23, 34, 45, 56, 67, 78 and finally 1 and 8.
    const int a = i + 1 < n ? i + 1 : 1, b = i + 1 < n ? i + 2 : n;
    const std::string digits{static_cast<char>('0' + a), static_cast<char>('0' + b)};
    keepOnly(grid, path[i], digits);
  }
  return grid;
}

}  // namespace

// With eight cells the ends r1c1 and r2c5 share six targets, found in both directions: 12. Each
// cell adds two literals to the chain, hence 16. The ninth cell pushes the closing 1 past the
// limit, so nothing is found.
TEST(XYChainTest, ChainsCloseWithinEightCells) {
  struct Case {
    int cells;
    size_t eliminations;
  };
  for (const Case c : {Case{8, 12}, Case{9, 0}}) {
    const std::vector<Elimination> found = XYChain().findAll(pathGrid(c.cells));
    EXPECT_EQ(found.size(), c.eliminations) << c.cells << " cells";
    if (found.empty()) continue;
    EXPECT_EQ(candidatesOf(firstInstance(found)), withDigit(1, {3, 4, 5, 9, 10, 11}));
    EXPECT_EQ(found.front().justification->chain->size(), 16u);
  }
}

TEST(XYChainTest, LiteralsRunThroughEachCellsTwoDigits) {
  CandidateGrid grid = openGrid();
  keepOnly(grid, 0, "35");
  keepOnly(grid, cell(0, 4), "58");
  keepOnly(grid, cell(4, 4), "38");
  const std::vector<Elimination> found = XYChain().findAll(grid);
  ASSERT_FALSE(found.empty());
  // r5c1 sees r1c1 by column and r5c5 by row. The opposite corner r1c5 sees both as well but has
  // no 3.
  EXPECT_EQ(candidatesOf(firstInstance(found)), (Candidates{{cell(4, 0), 3}}));
  const Justification &why = *found.front().justification;
  // Each cell appears twice, first with the digit it is entered on and then with the one it is
  // left on: 3-5, 5-8, 8-3. The pattern keeps just the two ends.
  EXPECT_EQ(candidatesOf(*why.chain),
            (Candidates{{0, 3}, {0, 5}, {4, 5}, {4, 8}, {40, 8}, {40, 3}}));
  EXPECT_EQ(candidatesOf(why.pattern), withDigit(3, {0, 40}));
}

TEST(XYChainTest, TwoCellChainWorksForBothDigits) {
  CandidateGrid grid = openGrid();
  keepOnly(grid, 0, "12");
  keepOnly(grid, 1, "12");
  const std::vector<Elimination> found = XYChain().findAll(grid);
  const std::vector<int> seeBoth = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18, 19, 20};
  // 13 cells see both, for two digits and two directions: 4 * 13 = 52. The first 13 erase 1, so
  // index 13 starts the eliminations of 2.
  ASSERT_EQ(found.size(), 4 * seeBoth.size());
  EXPECT_EQ(candidatesOf(firstInstance(found)), withDigit(1, seeBoth));
  EXPECT_EQ(found[seeBoth.size()].digit, 2);
}

TEST(XChainTest, ChainsAlternateLinksAndStopAtEightCells) {
  const CandidateGrid grid =
      gridOf("....3..715..4.2............2..6..4...38.7..............7..8..1.6..5..2...........");
  const std::vector<Elimination> found = XChain().findAll(grid);
  size_t longest = 0;
  for (const Elimination &e : found) {
    const std::vector<Literal> &chain = *e.justification->chain;
    longest = std::max(longest, chain.size());
    // Has to stop the test on failure, because front and back are read below and need a chain that
    // isn't empty.
    ASSERT_TRUE(chain.size() % 2 == 0 && chain.size() >= 2 && chain.size() <= 8) << e.toString();
    const StrongLinkTable table = solver::detail::_strongLinks(grid, e.digit);
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
      const int a = chain[i].cell, b = chain[i + 1].cell;
      // Links at even positions must be strong, those between them need only two cells that see
      // each other. A chain therefore starts and ends on a strong link and has an even number of
      // cells.
      if (i % 2 == 0) {
        const std::vector<int> &partners = table.partners(a);
        EXPECT_NE(std::find(partners.begin(), partners.end(), b), partners.end()) << e.toString();
      } else {
        EXPECT_TRUE(grid.sees(a, b)) << e.toString();
      }
    }
    EXPECT_TRUE(grid.sees(e.cell, chain.front().cell) && grid.sees(e.cell, chain.back().cell));
  }
  // Shows that the limit of eight is reached on this grid, so the bound checked above isn't met
  // merely by short chains.
  EXPECT_EQ(longest, 8u);
}
