/*
 * Checks how the engine orders its moves, groups their eliminations into hints and carries out
 * steps. hintStep and hintPlacement describe what comes next and leave the grid as it was, while
 * step changes the grid and reports what it did. The tests lean on that split: they ask for a hint
 * first and then run step on the same grid, or on a clone, to compare the two.
 */
#include "puzzle/solver/arrow_engine.h"

#include <gtest/gtest.h>

#include "solution_search.h"
#include "solver_test_support.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

using namespace solver_test;

// The list holds no singles, though the engine does place them, as the tests below show.
TEST(ArrowEngineTest, MovesComeInTheLadderOrder) {
  const std::vector<std::string> expected = {"Locked Candidates",
                                             "Naked Pair",
                                             "Hidden Pair",
                                             "Naked Triple",
                                             "Hidden Triple",
                                             "X-Wing",
                                             "Naked Quad",
                                             "Hidden Quad",
                                             "Swordfish",
                                             "Jellyfish",
                                             "XY-Wing",
                                             "XYZ-Wing",
                                             "W-Wing",
                                             "Empty Rectangle",
                                             "Finned X-Wing",
                                             "Finned Swordfish",
                                             "Finned Jellyfish",
                                             "X-Chain",
                                             "XY-Chain",
                                             "Almost Locked Set",
                                             "Forcing Net",
                                             "Brute Force"};
  const ArrowEngine engine;
  std::vector<std::string> names;
  for (const auto &move : engine.moves()) names.push_back(move->name());
  EXPECT_EQ(names, expected);
}

// Literals are written as cell.digit and joined by commas. The bar stays even without a chain, and
// the technique name isn't part of the result.
TEST(ArrowEngineTest, SignatureJoinsPatternThenChain) {
  Justification why{"X-Chain", {{10, 3}, {14, 3}}, std::nullopt, {}, {}};
  EXPECT_EQ(ArrowEngine::stepSignature(why), "10.3,14.3|");
  why.chain = std::vector<Literal>{{10, 3}, {12, 3}};
  EXPECT_EQ(ArrowEngine::stepSignature(why), "10.3,14.3|10.3,12.3");
}

TEST(ArrowEngineTest, SingleIsPlacedAndHintedWithoutChain) {
  CandidateGrid grid = openGrid();
  // Leaves 6 as the last candidate of r5c5 without placing it, so the cell is still open.
  keepOnly(grid, 40, "6");
  const ArrowEngine engine;
  const std::optional<ArrowHint> hint = engine.hintStep(grid);
  const std::optional<ArrowHint> placement = engine.hintPlacement(grid);
  ASSERT_TRUE(hint && placement);
  for (const ArrowHint &h : {*hint, *placement}) {
    ASSERT_TRUE(h.placement);
    EXPECT_EQ(h.placement->cell, 40);
    EXPECT_EQ(h.name, "Naked Single");
    // No elimination was needed before this placement, so there are no premises and the chain is
    // absent rather than empty.
    EXPECT_FALSE(h.chain);
  }
  // Both hints were computed by now, yet the cell is still open; only the step below fills it and
  // clears 6 from its peers.
  EXPECT_EQ(grid.value(40), 0);
  const std::optional<SolveStep> step = engine.step(grid);
  ASSERT_TRUE(step && step->placement);
  EXPECT_TRUE(step->eliminations.empty());
  EXPECT_EQ(grid.value(40), 6);
  EXPECT_FALSE(grid.has(41, 6));
}

TEST(ArrowEngineTest, HintGroupsOneSignatureAndListsEachCandidateOnce) {
  // Pair {1,2} in r1c1 r1c2: row and box both yield 1 from r1c3 under the same pattern.
  CandidateGrid grid = openGrid();
  keepOnly(grid, 0, "12");
  keepOnly(grid, 1, "12");
  const ArrowEngine engine;
  const std::optional<ArrowHint> hint = engine.hintStep(grid);
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->name, "Naked Pair");
  EXPECT_FALSE(hint->placement);
  // Seven cells from the row and six from the box, 13 in all. Digit 2 is left out because its
  // pattern literals differ and so does its signature.
  EXPECT_EQ(candidatesOf(hint->eliminations),
            withDigit(1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18, 19, 20}));
  EXPECT_EQ(candidatesOf(hint->pattern), withDigit(1, {0, 1}));

  // The step applies every live elimination of the move, one per candidate.
  const std::optional<SolveStep> step = engine.step(grid);
  ASSERT_TRUE(step);
  // Digits 1 and 2 leave the same 13 cells, hence 26. r1c3 lies in both row and box but counts
  // once per digit.
  EXPECT_EQ(step->eliminations.size(), 26u);
  EXPECT_FALSE(grid.has(2, 1) || grid.has(2, 2) || grid.has(20, 2));
}

// The pair r1c1, r1c9 could erase 2 from seven cells of the row, but 1 is left in just r1c2 and
// r1c5. The smaller group for 1 is still the hint because it comes first.
TEST(ArrowEngineTest, FirstGroupWinsOverALargerLaterOne) {
  CandidateGrid grid = openGrid();
  keepOnly(grid, 0, "12");
  keepOnly(grid, 8, "12");
  removeDigit(grid, 1, {2, 3, 5, 6, 7});
  const std::optional<ArrowHint> hint = ArrowEngine().hintStep(grid);
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->name, "Naked Pair");
  EXPECT_EQ(candidatesOf(hint->eliminations), withDigit(1, {1, 4}));
}

TEST(ArrowEngineTest, FullGridHasNoStep) {
  CandidateGrid grid =
      gridOf(".................1.....2.3......3.2...1.4......5....6..3......4.7..8...962...7...");
  // Dereferencing the result relies on this puzzle having a solution.
  const std::vector<int> solution = *solution_search::first(grid);
  CandidateGrid full(solution, squareGroupMap(), false);
  const ArrowEngine engine;
  EXPECT_FALSE(engine.step(full));
  EXPECT_FALSE(engine.hintStep(full));
  EXPECT_FALSE(engine.hintPlacement(full));
}

// Each round takes a placement hint, replays the engine on a clone up to the next placement and
// collects the eliminations on the way. Those must equal the hint's chain, in order, and the
// placements must agree.
TEST(ArrowEngineTest, PlacementCarriesTheEliminationsBeforeItAsPremises) {
  // A hard classic puzzle: compare every premise list with the steps that lead to it.
  CandidateGrid grid =
      gridOf("4...3.......6..8..........1....5..9..8....6...7.2........1.27..5.3....4.9........");
  grid.setSolution(*solution_search::first(grid));
  const ArrowEngine engine;
  int multiStep = 0;
  // The bound ends the loop if the engine stops making progress; one round fills one cell, so 81
  // rounds would already do.
  for (int i = 0; i < 400 && grid.openCount() > 0; ++i) {
    const std::optional<ArrowHint> hint = engine.hintPlacement(grid);
    ASSERT_TRUE(hint && hint->placement);
    // The replay changes its grid, so it needs a copy. The clone shares the known solution and can
    // therefore follow the same path.
    CandidateGrid copy = grid.clone();
    Candidates premises;
    int eliminationSteps = 0;
    for (std::optional<SolveStep> s = engine.step(copy); s; s = engine.step(copy)) {
      if (s->placement) {
        EXPECT_EQ(s->placement->cell, hint->placement->cell);
        EXPECT_EQ(s->placement->digit, hint->placement->digit);
        break;
      }
      ++eliminationSteps;
      const Candidates more = candidatesOf(s->eliminations);
      premises.insert(premises.end(), more.begin(), more.end());
    }
    // An absent chain counts as an empty list, which covers rounds where the next step is already
    // a placement.
    EXPECT_EQ(hint->chain ? candidatesOf(*hint->chain) : Candidates{}, premises);
    // Counts rounds with at least two elimination steps. The final check on it shows that premises
    // were really joined across steps and not just taken from one.
    multiStep += eliminationSteps >= 2;
    // Follow the same path to the placement.
    for (auto s = engine.step(grid); s && !s->placement; s = engine.step(grid)) {
    }
  }
  EXPECT_EQ(grid.openCount(), 0);
  EXPECT_GT(multiStep, 0);
}
