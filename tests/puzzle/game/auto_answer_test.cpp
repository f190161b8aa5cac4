/*
 * Plays short games to check when PuzzleEngine fills a cell that has one candidate left, and what
 * that does to the undo list, the move log, the notifications and the saved bytes. Candidates are
 * masks with bit d for digit d. Singles come up through the digit assistant or toggleElimBit,
 * canAutoAnswer tells whether one qualifies, and the fill happens in a silent cascade, on a tap,
 * or cell by cell through autoAnswerOneDeferred and propagateCell. A single that was loaded or
 * written back by the player is held in heldSingles under its mask and does not qualify while that
 * entry matches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>

#include "game_fixture.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/puzzle_ffi.h"

using namespace puzzle;
using namespace solver;

namespace {

using fixture::Counter;
using fixture::loadClassic;

// Lowest cell that the engine would fill by itself, or -1 when no cell qualifies.
int firstSingle(const PuzzleEngine &engine) {
  for (int cell = 0; cell < 81; ++cell) {
    if (engine.canAutoAnswer(cell)) return cell;
  }
  return -1;
}

// Cells with a digit that is not a given. As a set it can be compared with the dry run's offsets
// whatever their order.
std::set<int> filledCells(const PuzzleEngine &engine) {
  std::set<int> filled;
  for (int cell = 0; cell < 81; ++cell) {
    if (engine.cell(cell)->given == 0 && engine.cell(cell)->userDigit > 0) filled.insert(cell);
  }
  return filled;
}

class AutoAnswer : public ::testing::Test {
 protected:
  void SetUp() override { fixture::ensureApplication(); }
};

}  // namespace

TEST_F(AutoAnswer, SilentCascadeIsOneChangeAndOneUndo) {
  PuzzleEngine engine;
  loadClassic(engine);
  engine.toggleDigitAssistant();
  // Taken with the assistant's candidates already worked out, so the undo below has to bring those
  // back too.
  const auto before = engine.snapshotBytes();
  engine.setAutoAnswerMode(AutoAnswerMode::auto_);

  Counter counter(engine);
  engine.setUserAnswer(2, 4);
  EXPECT_EQ(counter.count, 1);
  EXPECT_GT(engine.userFilledCount(), 2);
  // A placement is logged as cell * 16 + digit, here 36. The digits the cascade added leave no
  // entry, and the two undo steps are the assistant and this placement.
  EXPECT_EQ(engine.moveLog(), (std::vector<int>{2 * 16 + 4}));
  EXPECT_EQ(engine.undoList().size(), 2u);
  for (int cell : filledCells(engine)) {
    EXPECT_EQ(engine.cell(cell)->userDigit, engine.cell(cell)->solution) << cell;
  }

  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(engine.snapshotBytes(), before);
  EXPECT_EQ(engine.userFilledCount(), 0);
}

TEST_F(AutoAnswer, DryRunChangesNothingAndMatchesTheAnimatedCascade) {
  PuzzleEngine animated;
  loadClassic(animated);
  animated.toggleDigitAssistant();
  // The assistant went on before auto mode, so its singles are still open when the dry run looks
  // for them.
  animated.setAutoAnswerMode(AutoAnswerMode::auto_);
  animated.setAnimateAutoAnswer(true);
  animated.selectCell(7);
  const auto bytes = animated.snapshotBytes();
  const GameCells cells = animated.cells();

  Counter counter(animated);
  const std::vector<int> offsets = animated.collectAutoAnswerOffsets();
  EXPECT_EQ(counter.count, 0);
  EXPECT_EQ(animated.snapshotBytes(), bytes);
  EXPECT_EQ(animated.cells(), cells);
  EXPECT_EQ(animated.selectedCell(), 7);
  ASSERT_GT(offsets.size(), 1u);

  PuzzleEngine silent;
  // Here the mode is set first, so switching the assistant on runs the whole cascade at once.
  silent.setAutoAnswerMode(AutoAnswerMode::auto_);
  loadClassic(silent);
  silent.toggleDigitAssistant();
  EXPECT_EQ(filledCells(silent), std::set<int>(offsets.begin(), offsets.end()));

  // The collected order matters: a later cell may become a single only once an earlier one has
  // been propagated, and a cell without a single is refused.
  for (int cell : offsets) {
    ASSERT_TRUE(animated.autoAnswerOneDeferred(cell)) << cell;
    animated.propagateCell(cell);
  }
  // Each cell notifies twice, once for the fill and once for the propagation.
  EXPECT_EQ(counter.count, 2 * static_cast<int>(offsets.size()));
  EXPECT_EQ(animated.snapshotBytes(), silent.snapshotBytes());
  EXPECT_EQ(animated.solved(), silent.solved());
  // The two steps are the assistant and the selection of cell 7; deferred fills record none.
  EXPECT_EQ(animated.undoList().size(), 2u);
}

TEST_F(AutoAnswer, SinglesPresentAtLoadAreHeldUntilTheirCandidatesChange) {
  PuzzleEngine first;
  loadClassic(first);
  first.toggleDigitAssistant();
  const int single = firstSingle(first);
  ASSERT_GE(single, 0);
  // A single has one bit set, so the count of zeros below it is the digit: mask 16 gives 4.
  const int digit = std::countr_zero(static_cast<unsigned>(first.cell(single)->candidates));
  // Some other digit within 1 to 9, which a cell with one candidate cannot hold yet.
  const int other = digit == 9 ? 8 : digit + 1;

  auto instance = std::make_shared<PuzzleFFI>();
  instance->restoreBytes(*first.snapshotBytes());
  instance->setupLoaded(SudokuMapType::square, SudokuAdjType::normal);
  PuzzleEngine engine;
  // Auto mode is on before the load, so a single that was not held would be open to filling right
  // away.
  engine.setAutoAnswerMode(AutoAnswerMode::auto_);
  engine.loadFromFFI(instance, std::vector<int>(9, 0), {.digitAssistant = true});
  EXPECT_EQ(engine.heldSingles().count(single), 1u);
  EXPECT_FALSE(engine.canAutoAnswer(single));
  EXPECT_EQ(engine.userFilledCount(), 0);

  // Two candidates now, so nothing is filled. Taking the second away restores the old mask, but
  // the hold is gone and the digit goes in.
  engine.toggleElimBit(single, other);
  EXPECT_EQ(engine.cell(single)->userDigit, 0);
  engine.toggleElimBit(single, other);
  EXPECT_EQ(engine.cell(single)->userDigit, digit);
}

TEST_F(AutoAnswer, WrittenBackSingleIsNeverFilled) {
  for (AutoAnswerMode mode : {AutoAnswerMode::none, AutoAnswerMode::touch, AutoAnswerMode::auto_}) {
    SCOPED_TRACE(std::string(name(mode)));
    PuzzleEngine engine;
    loadClassic(engine);
    engine.toggleDigitAssistant();
    for (int digit : {1, 2, 4}) engine.toggleElimBit(2, digit);
    ASSERT_EQ(engine.cell(2)->candidates, 0);
    // Set only after the erasures: with 1 and 2 gone, 4 stands alone for a moment and auto mode
    // would fill it.
    engine.setAutoAnswerMode(mode);
    engine.toggleElimBit(2, 4);
    engine.selectCell(2, mode == AutoAnswerMode::touch);
    EXPECT_EQ(engine.cell(2)->candidates, 1 << 4);
    EXPECT_EQ(engine.cell(2)->userDigit, 0);
    EXPECT_FALSE(engine.canAutoAnswer(2));
  }
}

TEST_F(AutoAnswer, TouchFillsTheTappedSingleAndChecksTheWin) {
  struct Case {
    bool touch;
    int digit;
  };
  for (const Case &c : {Case{true, 4}, Case{false, 0}}) {
    PuzzleEngine engine;
    // Cell 2 is the one hole, so filling it with 4 also wins the game; selecting it without the
    // touch flag leaves it open.
    loadClassic(engine, fixture::solutionWithHoles({2}));
    engine.toggleDigitAssistant();
    engine.setAutoAnswerMode(AutoAnswerMode::touch);
    ASSERT_TRUE(engine.canAutoAnswer(2));
    Counter counter(engine);
    engine.selectCell(2, c.touch);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(engine.cell(2)->userDigit, c.digit);
    EXPECT_EQ(engine.solved(), c.touch);
    EXPECT_TRUE(engine.moveLog().empty());
  }
}

TEST_F(AutoAnswer, OnlyOpenEmptyCandidateCellsWithOneDigitQualify) {
  // Cell 30 of the classic puzzle is open, cell 31 is a given 6.
  using fixture::GameBuilder;
  // "single" and "held at load" both end at mask 64. They differ in how they got there: 68 less
  // the erased 2 in the first, 64 from the start in the second.
  const int six = 1 << 6, two = 1 << 2;
  const struct {
    const char *name;
    int cell;
    GameBuilder game;
    bool qualifies;
  } cases[] = {
      {"single", 30, GameBuilder().candidates(30, six | two).erase(30, 2), true},
      {"given", 31, GameBuilder().candidates(31, six), false},
      {"placed", 30, GameBuilder().digit(30, 6).candidates(30, six), false},
      {"digit shown", 30, GameBuilder().candidates(30, six | two, false).erase(30, 2), false},
      {"two candidates", 30, GameBuilder().candidates(30, six | two), false},
      {"no candidates", 30, GameBuilder().candidates(30, 0), false},
      {"held at load", 30, GameBuilder().candidates(30, six), false},
      {"held when written back", 30, GameBuilder().candidates(30, 0).writeBack(30, 6), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PuzzleEngine engine;
    c.game.loadInto(engine);
    EXPECT_EQ(engine.canAutoAnswer(c.cell), c.qualifies);
  }
}

TEST_F(AutoAnswer, AHeldEntryHoldsOnlyTheMaskItWasMadeAt) {
  // Cell 30 is held at its single 9. The assistant brings back the 5 when cell 28 gives it
  // up and takes the 9 away when cell 32 gets it: a single 5 that the player never wrote.
  PuzzleEngine engine;
  fixture::GameBuilder()
      .options({.digitAssistant = true})
      .digit(28, 5)
      .candidates(30, 1 << 9)
      .loadInto(engine);
  ASSERT_EQ(engine.heldSingles().count(30), 1u);
  ASSERT_FALSE(engine.canAutoAnswer(30));
  engine.clearUserAnswer(28);
  ASSERT_EQ(engine.cell(30)->candidates, 1 << 5 | 1 << 9);
  engine.setUserAnswer(32, 9);
  ASSERT_EQ(engine.cell(30)->candidates, 1 << 5);
  // The entry is still in the map at 512, but the cell's mask went from 512 to 544 to 32, so the
  // two no longer match.
  EXPECT_EQ(engine.heldSingles().at(30), 1 << 9);
  EXPECT_TRUE(engine.canAutoAnswer(30));
}
