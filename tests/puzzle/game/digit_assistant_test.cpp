#include <gtest/gtest.h>

#include <array>
#include <bit>

#include "board_kinds.h"
#include "game_fixture.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/hints/hint_engine.h"

using namespace puzzle;
using namespace solver;

namespace {

// What the board shows of its candidates: per cell whether they are on show, and the mask.
struct Shown {
  std::array<bool, kCellCount> smallMode{};
  std::array<int, kCellCount> candidates{};
  bool operator==(const Shown &) const = default;
};

Shown shownOf(const PuzzleEngine &engine) {
  Shown shown;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const CellData data = *engine.cell(cell);
    shown.smallMode[cell] = data.smallMode;
    shown.candidates[cell] = data.candidates;
  }
  return shown;
}

// The digit standing in a cell, given or placed; 0 when open.
int valueOf(const CellData &data) { return data.given == 1 ? data.solution : data.userDigit; }

// Whether two cells share a row, a column, a group or, on an X board, a diagonal.
bool shareAHouse(const CellData &a, const CellData &b, bool x) {
  if (a.row == b.row || a.col == b.col || a.group == b.group) return true;
  if (!x) return false;
  return (a.row == a.col && b.row == b.col) || (a.row + a.col == 8 && b.row + b.col == 8);
}

// The digits that a digit placed in a house with the cell rules out of it.
int ruledOut(const PuzzleEngine &engine, int cell, bool x) {
  const CellData data = *engine.cell(cell);
  int mask = 0;
  for (int other = 0; other < kCellCount; ++other) {
    const CellData peer = *engine.cell(other);
    if (other != cell && valueOf(peer) && shareAHouse(data, peer, x)) mask |= 1 << valueOf(peer);
  }
  return mask;
}

class DigitAssistant : public ::testing::Test {
 protected:
  void SetUp() override { fixture::ensureApplication(); }
};

}  // namespace

TEST_F(DigitAssistant, OffHidesTheCandidatesAndOnShowsTheKeptOnesAgain) {
  PuzzleEngine engine;
  fixture::loadClassic(engine);
  engine.toggleDigitAssistant();
  engine.setUserAnswer(2, 4);
  // Cell 3 keeps a candidate less than the assistant worked out.
  const int erased = std::countr_zero(static_cast<unsigned>(engine.cell(3)->candidates));
  engine.toggleElimBit(3, erased);
  ASSERT_GT(std::popcount(static_cast<unsigned>(engine.cell(3)->candidates)), 0);
  const Shown on = shownOf(engine);
  ASSERT_TRUE(on.smallMode[3]);
  ASSERT_FALSE(on.smallMode[2]);
  ASSERT_NE(on.candidates[2], 0);  // a placed digit's cell keeps its mask unseen

  engine.toggleDigitAssistant();
  const Shown off = shownOf(engine);
  EXPECT_EQ(off.candidates, on.candidates);
  for (int cell = 0; cell < kCellCount; ++cell) EXPECT_FALSE(off.smallMode[cell]) << cell;

  engine.toggleDigitAssistant();
  EXPECT_EQ(shownOf(engine), on);
  EXPECT_FALSE(engine.cell(3)->candidates >> erased & 1);

  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(shownOf(engine), off);
  ASSERT_TRUE(engine.undo());
  EXPECT_EQ(shownOf(engine), on);
  ASSERT_TRUE(engine.redo());
  EXPECT_EQ(shownOf(engine), off);
}

// Assistant on, a candidate erased, assistant off, digits placed, assistant on again: the
// board shows what it kept less what the new digits rule out, and the hint engine's board
// holds the same candidates.
TEST_F(DigitAssistant, OnAgainDropsTheKeptCandidatesThatDigitsPlacedMeanwhileRuleOut) {
  for (const board_kinds::BoardKind &c : board_kinds::all()) {
    SCOPED_TRACE(c.name);
    const bool x = c.adj == SudokuAdjType::xSudoku;
    PuzzleEngine engine;
    board_kinds::load(engine, c);
    engine.setAutoAnswerMode(AutoAnswerMode::none);

    engine.toggleDigitAssistant();
    // The player's own erasure: a wrong candidate of the first open cell with three.
    int erasedCell = -1, erasedDigit = 0;
    for (int cell = 0; cell < kCellCount && erasedCell < 0; ++cell) {
      const CellData data = *engine.cell(cell);
      if (data.given == 1 || std::popcount(static_cast<unsigned>(data.candidates)) < 3) continue;
      for (int d = 9; d >= 1 && erasedCell < 0; --d) {
        if (d != data.solution && (data.candidates >> d & 1)) erasedCell = cell, erasedDigit = d;
      }
    }
    ASSERT_GE(erasedCell, 0);
    engine.toggleElimBit(erasedCell, erasedDigit);
    const Shown kept = shownOf(engine);

    engine.toggleDigitAssistant();
    // Solution digits on both diagonals and elsewhere, none in the erased cell.
    std::vector<int> placed;
    for (int cell : {40, 0, 80, 8, 72, 20, 13, 57, 34}) {
      const CellData data = *engine.cell(cell);
      if (data.given == 1 || cell == erasedCell) continue;
      engine.setUserAnswer(cell, data.solution);
      placed.push_back(cell);
    }
    ASSERT_GE(placed.size(), 5u);
    engine.toggleDigitAssistant();
    ASSERT_TRUE(engine.digitAssistant());

    const CandidateGrid solverBoard = detail::_buildGrid(engine.hintBoard());
    int pruned = 0;
    for (int cell = 0; cell < kCellCount; ++cell) {
      const CellData data = *engine.cell(cell);
      if (data.given == 1 || data.userDigit) {
        EXPECT_FALSE(data.smallMode) << cell;
        continue;
      }
      const int excluded = ruledOut(engine, cell, x);
      EXPECT_EQ(data.candidates & excluded, 0) << "cell " << cell << " shows a ruled-out digit";
      EXPECT_EQ(data.candidates, kept.candidates[cell] & ~excluded) << cell;
      if (kept.candidates[cell] & excluded) ++pruned;
      if (data.smallMode) {
        EXPECT_EQ(solverBoard.mask(cell), data.candidates) << cell;
      }
    }
    EXPECT_GT(pruned, 0) << "the placed digits rule out nothing that was kept";
    EXPECT_FALSE(engine.cell(erasedCell)->candidates >> erasedDigit & 1);
  }
}
