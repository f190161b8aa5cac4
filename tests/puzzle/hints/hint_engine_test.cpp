/*
 * Checks how a hint is worked out from a live game: the board becomes a candidate grid, the grid's
 * signature keys a cache, and the solver's next step is rendered as the hint. In step mode the
 * engine also runs ahead along the solver's path and caches hints for the boards to come, until a
 * count limit, a time budget or a full board stops it. Placement mode and mistakes must leave that
 * cache untouched. Clocks are passed in, so no result depends on real time. The last test compares
 * the look-ahead with a slower, plainer version of itself.
 */
#include "puzzle/hints/hint_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game_fixture.h"
#include "hint_game.h"
#include "puzzle/core/board_geometry.h"
#include "puzzle/hints/hint_render.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/solver/arrow_engine.h"

using namespace puzzle;
using namespace solver;

namespace {

using fixture::GameBuilder;
using namespace hint_game;

// Digits 1 to 9 use bits 1 to 9 and bit 0 stays clear, so a cell with all candidates has the mask
// 1022.
int bit(int d) { return 1 << d; }

// Each test starts with a fresh engine on the easy puzzle and therefore an empty cache. Tests that
// need other options or digits load an engine of their own.
class HintEngineTest : public ::testing::Test {
 protected:
  PuzzleEngine engine;
  std::vector<int> solution = digitsOf(kEasySolution);

  void SetUp() override { GameBuilder(kEasyPuzzle).loadInto(engine); }

  // Stands in for the result of classifying the puzzle, using the known solution so that no search
  // is needed.
  PuzzleClassification verdict() const {
    PuzzleClassification c;
    c.hasSolution = true;
    c.unique = true;
    c.solution = solution;
    return c;
  }
};

// A clock that reads the listed times in turn, then keeps the last one.
HintClock scriptedClock(std::vector<int64_t> times) {
  // The position sits behind a shared pointer, so copies of the clock advance together. The list
  // needs at least one time, as its size minus one is used as the last index.
  auto state = std::make_shared<std::pair<std::vector<int64_t>, size_t>>(std::move(times), 0);
  return [state] {
    auto &[list, next] = *state;
    const int64_t now = list[std::min(next, list.size() - 1)];
    ++next;
    return now;
  };
}

// No time ever passes, so the look-ahead can end only by its entry limit or by running out of
// board.
HintClock frozenClock() {
  return [] { return int64_t{0}; };
}

TEST_F(HintEngineTest, BuildGridReadsTheLiveGame) {
  // r1c3 (cell 2) is open, solution 4; its peers hold 5, 3 (row), 8 (column) and 6, 9 (box).
  const int open = 2;
  // Leaves the digits 1, 2 and 4, which is the mask 22.
  const int peersRule = 1022 & ~(bit(5) | bit(3) | bit(8) | bit(6) | bit(9) | bit(7));
  const struct {
    const char *name;
    bool assistant;
    // An erasure is packed as cell * 16 + digit, so 33 takes digit 1 from cell 2.
    std::vector<int> committed;
    int shownMask;  // 0: the cell shows no candidates
    // With the assistant showing 2 and 7, the result is 2 and 4: 7 falls to the peers, and 4
    // returns because it is the solution. In the last case 1 and 2 are shown and 2 is committed as
    // erased, which leaves 1 and 4.
    int expected;
  } cases[] = {
      {"placed digits only", false, {}, 0, peersRule},
      {"committed elimination", false, {open * 16 + 1}, 0, peersRule & ~bit(1)},
      {"hand erasure ignored without the assistant", false, {}, bit(2) | bit(4), peersRule},
      {"shown candidates kept with the solution digit",
       true,
       {},
       bit(2) | bit(7),
       peersRule & (bit(2) | bit(4) | bit(7))},
      {"an empty engine mask keeps everything", true, {}, 0, peersRule},
      {"both shapes together",
       true,
       {open * 16 + 2},
       bit(1) | bit(2),
       peersRule & (bit(1) | bit(4))},
  };
  for (const auto &c : cases) {
    PuzzleEngine e;
    GameBuilder(kEasyPuzzle)
        .options({.digitAssistant = c.assistant})
        .candidates(open, c.shownMask)
        .commit(c.committed)
        .loadInto(e);
    CandidateGrid grid = puzzle::detail::_buildGrid(e.hintBoard());
    EXPECT_EQ(grid.mask(open), c.expected) << c.name;
    EXPECT_EQ(grid.value(0), 5) << c.name;
  }
}

TEST_F(HintEngineTest, BuildGridPlacesPlayerDigitsAndIgnoresCommittedOnesInFilledCells) {
  engine.setUserAnswer(2, 4);
  // Takes 4 from cells 2 and 3. Cell 2 already holds a 4, and its mask must keep that digit
  // despite the erasure.
  engine.commitEliminations({2 * 16 + 4, 3 * 16 + 4});
  CandidateGrid grid = puzzle::detail::_buildGrid(engine.hintBoard());
  EXPECT_EQ(grid.value(2), 4);
  EXPECT_EQ(grid.mask(2), bit(4));
  EXPECT_FALSE(grid.has(3, 4));  // a peer of the 4 anyway
}

TEST_F(HintEngineTest, BuildGridWithoutCellsIsAnEmptyBoxBoard) {
  PuzzleEngine empty;
  empty.setPuzzleKind(SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::moderate);
  CandidateGrid grid = puzzle::detail::_buildGrid(empty.hintBoard());
  for (int cell = 0; cell < 81; ++cell) {
    ASSERT_EQ(grid.value(cell), 0);
    ASSERT_EQ(grid.mask(cell), 1022);
    ASSERT_EQ(grid.groupOf(cell), 0);
  }
  // Nine rows, nine columns and nine groups, plus the two diagonals of an X board.
  EXPECT_EQ(grid.unitCount(), 29);
}

TEST_F(HintEngineTest, SignatureIsValueThenMaskPerCell) {
  PuzzleEngine empty;
  std::u16string sig = puzzle::detail::_gridSig(puzzle::detail::_buildGrid(empty.hintBoard()));
  // Two characters for each of 81 cells: the value of a cell is at twice its index and its mask
  // comes right after.
  ASSERT_EQ(sig.size(), 162u);
  EXPECT_EQ(sig[0], 0);
  EXPECT_EQ(sig[1], 1022);
  sig = puzzle::detail::_gridSig(puzzle::detail::_buildGrid(engine.hintBoard()));
  EXPECT_EQ(sig[0], 5);
  // A filled cell's mask holds just its own digit, here 1 << 5.
  EXPECT_EQ(sig[1], 32);
}

TEST_F(HintEngineTest, WrongDigitIsAMistakeInBothModesAndLeavesTheCache) {
  engine.setUserAnswer(2, 1);  // solution 4
  for (bool placement : {true, false}) {
    std::optional<Hint> hint = computeHint(engine.hintBoard(), verdict(), placement, frozenClock());
    ASSERT_TRUE(hint && hint->mistake);
    EXPECT_EQ(*hint->mistake, (HintMistake{2, 0}));
    EXPECT_EQ(hint->technique, nullptr);
    // A wrong digit ends the work before any look-ahead, which would otherwise store hints for a
    // board that cannot be solved.
    EXPECT_TRUE(engine.hintCache().empty());
  }
}

TEST_F(HintEngineTest, StepModeCachesAndHandsOutTheSameObject) {
  std::optional<Hint> first = computeHint(engine.hintBoard(), verdict(), false, frozenClock());
  ASSERT_TRUE(first && first->technique);
  // 51 open cells: the requested hint plus 24 look-ahead entries.
  EXPECT_EQ(engine.hintCache().size(), 25u);
  std::optional<Hint> second = computeHint(engine.hintBoard(), verdict(), false, frozenClock());
  ASSERT_TRUE(second && second->technique);
  // Comparing addresses proves that the second answer came from the cache; an equal hint worked
  // out again would be another object.
  EXPECT_EQ(second->technique.get(), first->technique.get());
  EXPECT_EQ(engine.hintCache().size(), 25u);
}

TEST_F(HintEngineTest, LookAheadOnAPrecomputedStateAddsNothing) {
  computeHint(engine.hintBoard(), verdict(), false, frozenClock());
  // Follow the solver's own path one step: that board is already cached.
  const ArrowEngine solver;
  CandidateGrid grid = puzzle::detail::_buildGrid(engine.hintBoard());
  std::optional<SolveStep> step = solver.step(grid);
  // The test copies the solver's step by entering a digit, so the first step has to be a
  // placement.
  ASSERT_TRUE(step && step->placement);
  engine.setUserAnswer(step->placement->cell, step->placement->digit);
  ASSERT_TRUE(engine.hintCache().count(
      puzzle::detail::_gridSig(puzzle::detail::_buildGrid(engine.hintBoard()))));
  const size_t before = engine.hintCache().size();
  auto cached = engine.hintCache().at(
      puzzle::detail::_gridSig(puzzle::detail::_buildGrid(engine.hintBoard())));
  std::optional<Hint> hint = computeHint(engine.hintBoard(), verdict(), false, frozenClock());
  // A hit returns the stored object and does not extend the look-ahead from the new board, so the
  // size stays as it was.
  EXPECT_EQ(hint->technique, cached);
  EXPECT_EQ(engine.hintCache().size(), before);
}

TEST_F(HintEngineTest, LookAheadStopsWhenTheBudgetRunsOut) {
  // After the start time, the clock is read once before each look-ahead entry. In the second case
  // the elapsed times 0, 100 and 250 each allow one entry and 251 stops, giving three plus the
  // requested hint. In the third they are 100, 200 and 300, so two entries are added.
  const struct {
    std::vector<int64_t> times;  // the first is the stopwatch's start
    size_t entries;              // the requested hint included
  } cases[] = {
      {{0, 251}, 1},
      {{0, 0, 100, 250, 251}, 4},  // 250 ms is still within the budget
      {{1000, 1100, 1200, 1300}, 3},
  };
  for (const auto &c : cases) {
    PuzzleEngine e;
    GameBuilder(kEasyPuzzle).loadInto(e);
    computeHint(e.hintBoard(), verdict(), false, scriptedClock(c.times));
    EXPECT_EQ(e.hintCache().size(), c.entries) << c.times.size();
  }
}

TEST_F(HintEngineTest, FullBoardIsNeverCached) {
  // Three open cells: one hint for each board that still has an open cell.
  PuzzleEngine e;
  GameBuilder game(kEasyPuzzle);
  for (int cell = 0; cell < 81; ++cell) {
    // The fixture's own engine tells which cells are givens; the rest are filled from the solution
    // except these three.
    if (!engine.cell(cell)->given && cell != 10 && cell != 40 && cell != 78) {
      game.digit(cell, solution[cell]);
    }
  }
  game.loadInto(e);
  computeHint(e.hintBoard(), verdict(), false, frozenClock());
  // The boards with three, two and one open cells each have an entry. The full board that follows
  // has no next step to store.
  EXPECT_EQ(e.hintCache().size(), 3u);
  for (const auto &[sig, technique] : e.hintCache()) {
    EXPECT_TRUE(technique->placement.has_value());
  }
}

TEST_F(HintEngineTest, PlacementModeCarriesTheEliminationsAndCachesNothing) {
  const std::string_view hard =
      "4.....8.5.3..........7......2.....6.....8.4......1.......6.3.7.5..2.....1.4......";
  std::vector<int> hardSolution = solutionOf(hard);
  PuzzleEngine e;
  GameBuilder(hard).loadInto(e);
  // Plays on until the next solver step is an elimination, since only then do the two modes give
  // different hints.
  ASSERT_TRUE(advanceToFirstElimination(e, hardSolution));
  PuzzleClassification c;
  c.hasSolution = true;
  c.solution = hardSolution;

  std::optional<Hint> hint = computeHint(e.hintBoard(), c, true, frozenClock());
  ASSERT_TRUE(hint && hint->technique);
  const HintTechnique &t = *hint->technique;
  ASSERT_TRUE(t.placement.has_value());
  EXPECT_EQ(t.placement->digit, hardSolution[t.placement->cell]);
  // The chain must hold the erasures that made the placement possible, so the player is told why
  // the digit fits.
  EXPECT_FALSE(t.chain.empty());
  // Id 30 is the full house, which follows from placed digits alone and would need none of those
  // erasures.
  EXPECT_NE(t.atom, 30);
  EXPECT_TRUE(e.hintCache().empty());

  // Step mode on the same board gives the elimination itself.
  std::optional<Hint> step = computeHint(e.hintBoard(), c, false, frozenClock());
  ASSERT_TRUE(step && step->technique);
  EXPECT_FALSE(step->technique->placement.has_value());
  EXPECT_FALSE(step->technique->steps.empty());
}

TEST_F(HintEngineTest, SolvedBoardGivesNoHint) {
  PuzzleEngine e;
  GameBuilder game(kEasyPuzzle);
  for (int cell = 0; cell < 81; ++cell) {
    if (!engine.cell(cell)->given) game.digit(cell, solution[cell]);
  }
  game.loadInto(e);
  for (bool placement : {true, false}) {
    // With nothing open there is neither a hint nor a mistake to report, so the result itself is
    // empty in both modes.
    EXPECT_FALSE(computeHint(e.hintBoard(), verdict(), placement, frozenClock()).has_value());
  }
  EXPECT_TRUE(e.hintCache().empty());
}

}  // namespace

namespace {

// The look-ahead as first described: step, then a fresh hint search, on every state.
HintCache referenceLookAhead(const CandidateGrid &grid) {
  const ArrowEngine solver;
  HintCache cache;
  CandidateGrid ahead = grid.clone();
  while (cache.size() < static_cast<size_t>(kLookAheadEntries) && ahead.openCount() > 0) {
    // Steps before searching, so the starting board gets no entry here. The second check keeps a
    // board that the step has just filled from being searched.
    if (!solver.step(ahead) || ahead.openCount() == 0) break;
    std::optional<ArrowHint> next = solver.hintStep(ahead);
    if (!next) break;
    cache.emplace(puzzle::detail::_gridSig(ahead), puzzle::detail::_renderArrowHint(ahead, *next));
  }
  return cache;
}

// Pins the look-ahead to the plain version on many states, so that any shortcut it takes cannot
// change which boards are cached or what their hints say.
TEST(HintLookAhead, FollowsTheSolversOwnPath) {
  const std::string_view puzzles[] = {
      hint_game::kEasyPuzzle,
      "4.....8.5.3..........7......2.....6.....8.4......1.......6.3.7.5..2.....1.4......",
      "........8..3...4...9..2..6.....79.......612...6.5.2.7...8...5...1.....2.4.5.....3",
  };
  const ArrowEngine solver;
  for (std::string_view clues : puzzles) {
    CandidateGrid grid(hint_game::digitsOf(clues), squareGroupMap(), false);
    grid.setSolution(hint_game::solutionOf(clues));
    // Walk a little into the puzzle so that later, harder states are covered too.
    for (int i = 0; i < 30 && grid.openCount() > 0; ++i) {
      HintCache fast;
      // A clock stuck at zero rules out a stop by time, which would make the two caches differ on
      // a slow machine.
      puzzle::detail::_populateForward(solver, grid, fast, [] { return int64_t{0}; });
      const HintCache slow = referenceLookAhead(grid);
      // Equal sizes, together with finding each reference key in the other cache, mean that both
      // hold exactly the same boards.
      ASSERT_EQ(fast.size(), slow.size()) << clues << " after " << i;
      for (const auto &[sig, technique] : slow) {
        ASSERT_TRUE(fast.count(sig)) << clues << " after " << i;
        // Compares contents, since the two caches built their hints separately.
        EXPECT_EQ(*fast.at(sig), *technique) << clues << " after " << i;
      }
      std::optional<StepPreview> preview = solver.preview(grid);
      ASSERT_TRUE(preview.has_value());
      CandidateGrid stepped = grid.clone();
      solver.step(stepped);
      // Applying the previewed step must give the same board as letting the solver step by itself.
      // It also moves the grid on for the next round, so up to 30 states of each puzzle are
      // compared.
      ArrowEngine::apply(grid, preview->step);
      ASSERT_EQ(puzzle::detail::_gridSig(grid), puzzle::detail::_gridSig(stepped));
    }
  }
}

}  // namespace
