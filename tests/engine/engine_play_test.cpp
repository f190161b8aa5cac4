/*
 * Plays moves through the sudoku_ calls on an engine handle and checks what they leave in the
 * cells. Expected results come from outside the engine where possible: a HouseLayout built from
 * the same puzzle line says which cells see each other, and the masks are worked out by hand in
 * the loops. Where a call must change nothing, or a series of calls must cancel out, the test
 * compares the whole state as bytes taken before and after. Boards of different kinds are used
 * because the houses differ between them.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"

using namespace puzzle;
using namespace engine_fixture;

namespace {

// Tests the given flag alone, so a cell that already holds a player digit still counts as open.
// The result is used directly as a cell index, so a caller needs a board with an open cell at or
// after from; otherwise it gets -1.
int firstOpenCell(const Engine &engine, int from = 0) {
  for (int i = from; i < 81; ++i) {
    if (!engine.cell(i).given) return i;
  }
  return -1;
}

// Candidate masks keep digit d in bit d, so bit 0 belongs to no digit and a full mask is 0x3FE.
int bit(int digit) { return 1 << digit; }

// The result is indexed by digit, with slot 0 belonging to none. The array starts at zero, so a
// slot the call leaves alone reads as not maxed.
std::array<int32_t, 10> maxed(const Engine &engine) {
  std::array<int32_t, 10> out{};
  sudoku_maxed_digits(engine.h(), out.data());
  return out;
}

}  // namespace

TEST(EnginePlay, PlacingAndClearingWithAndWithoutTheAssistant) {
  for (const std::string_view text : allBoardLines()) {
    const PuzzleLine puzzle = fixtures::line(text);
    const auto layout = *HouseLayout::forBoard(puzzle.groups, puzzle.isX);
    for (const bool assistant : {false, true}) {
      SCOPED_TRACE(std::string(text) + (assistant ? " assistant on" : " assistant off"));
      Engine engine(puzzle);
      sudoku_digit_assistant_all(engine.h());
      // Taken after the assistant has filled the masks, so that the later comparison also covers
      // candidates that have to come back.
      const auto before = engine.bytes();
      const int cell = firstOpenCell(engine);
      const int digit = engine.cell(cell).solution;
      // The arguments after the cell are the new digit, the digit it replaces (0 for an empty
      // cell) and whether the peers' candidates follow.
      sudoku_set_user_answer(engine.h(), cell, digit, 0, assistant);
      EXPECT_EQ(engine.cell(cell).userDigit, digit);
      EXPECT_EQ(engine.cell(cell).smallMode, 0);
      // A second engine holds the position before the move, so old and new masks are read through
      // the same accessor.
      Engine reference;
      reference.restore(before);
      for (int other = 0; other < 81; ++other) {
        if (other == cell || engine.cell(other).given) continue;
        const bool losesDigit = assistant && layout.sees(cell, other);
        // With the assistant on, placing 5 turns a peer's 0x3FE into 0x3DE, since bit 5 is 0x20. A
        // cell that does not see the move, or any cell with the assistant off, must keep its mask.
        const int expected = reference.cell(other).candidates & ~(losesDigit ? bit(digit) : 0);
        EXPECT_EQ(engine.cell(other).candidates, expected) << other;
      }
      // Digit 0 clears the cell. The digit being removed is passed along, as it is the one the
      // peers may get back.
      sudoku_set_user_answer(engine.h(), cell, 0, digit, assistant);
      EXPECT_EQ(engine.cell(cell).userDigit, 0);
      if (assistant) {
        EXPECT_EQ(engine.cell(cell).smallMode, 1);
        EXPECT_TRUE(engine.cell(cell).candidates & bit(digit));
      }
      // Every peer that no placed digit rules out has the digit back; without the
      // assistant the cleared cell stays in digit display.
      if (!assistant) sudoku_toggle_small_mode(engine.h(), cell);
      // Comparing bytes also catches a change in fields that the checks above never read.
      EXPECT_EQ(engine.bytes(), before);
    }
  }
}

TEST(EnginePlay, ReplacingADigitGivesTheOldOneBackToThePeers) {
  const PuzzleLine puzzle = fixtures::line(fixtures::kSquareLine);
  Engine engine(puzzle);
  sudoku_digit_assistant_all(engine.h());
  const auto start = engine.bytes();
  const int cell = firstOpenCell(engine);
  // The cell's own candidates supply two digits that no peer holds. With candidates 2 and 7 (mask
  // 0x84) the loops give a = 2 and b = 7. They have no upper limit, so this cell must have at
  // least two candidates.
  const int free = engine.cell(cell).candidates;
  int a = 1;
  while (!(free & bit(a))) ++a;
  int b = a + 1;
  while (!(free & bit(b))) ++b;
  sudoku_set_user_answer(engine.h(), cell, a, 0, 1);
  // The replacement has to do two things in one call: return a to the peers and take b from them.
  // If it skipped the first, a would still be missing after the last clear and the bytes would
  // differ.
  sudoku_set_user_answer(engine.h(), cell, b, a, 1);
  sudoku_set_user_answer(engine.h(), cell, 0, b, 1);
  EXPECT_EQ(engine.bytes(), start);
}

TEST(EnginePlay, GivenCellsRefuseEveryChange) {
  Engine engine(fixtures::line(fixtures::kSquareLine));
  int given = 0;
  while (!engine.cell(given).given) ++given;
  // One snapshot serves all the refused calls below, so a single comparison at the end shows
  // whether any of them wrote something.
  const auto before = engine.bytes();
  sudoku_set_user_answer(engine.h(), given, 3, 0, 1);
  sudoku_set_user_answer(engine.h(), given, 0, 0, 0);
  EXPECT_EQ(sudoku_toggle_small_mode(engine.h(), given), 0);
  sudoku_toggle_elim_bit(engine.h(), given, 3);
  // 81 is the first index past the board and -1 the last one before it; 1000 is far outside.
  for (const int bad : {-1, 81, 1000}) {
    sudoku_set_user_answer(engine.h(), bad, 3, 0, 1);
    sudoku_toggle_elim_bit(engine.h(), bad, 3);
    EXPECT_EQ(sudoku_toggle_small_mode(engine.h(), bad), 0);
  }
  // An open cell is used here so that the digit is the sole ground for refusal.
  const int open = firstOpenCell(engine);
  for (const int badDigit : {-1, 10}) {
    sudoku_set_user_answer(engine.h(), open, badDigit, 0, 1);
    sudoku_toggle_elim_bit(engine.h(), open, badDigit);
  }
  // Zero is tried on the candidate toggle but not on the setter, because for the setter it is a
  // valid request to clear the cell.
  sudoku_toggle_elim_bit(engine.h(), open, 0);
  EXPECT_EQ(engine.bytes(), before);
}

TEST(EnginePlay, SmallModeAndCandidateBits) {
  Engine engine(fixtures::line(fixtures::kIrregularLine));
  const int cell = firstOpenCell(engine);
  struct Step {
    int digitToToggle;  // 0: toggle small mode instead
    int expectedMask;
    int expectedSmall;
  };
  // The steps act on one cell and build on each other. The mask goes 0, 0x10, 0x90, then 4 is
  // removed while small mode is off, leaving 0x80, and 7 is removed last. Hiding the candidates
  // must therefore neither erase them nor block edits.
  const std::vector<Step> steps = {
      {0, 0, 1},
      {4, bit(4), 1},
      {7, bit(4) | bit(7), 1},
      {0, bit(4) | bit(7), 0},
      {4, bit(7), 0},
      {0, bit(7), 1},
      {7, 0, 1},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].digitToToggle == 0) {
      // The toggle returns the mode after the change, not the one before.
      EXPECT_EQ(sudoku_toggle_small_mode(engine.h(), cell), steps[i].expectedSmall) << i;
    } else {
      sudoku_toggle_elim_bit(engine.h(), cell, steps[i].digitToToggle);
    }
    EXPECT_EQ(engine.cell(cell).candidates, steps[i].expectedMask) << i;
    EXPECT_EQ(engine.cell(cell).smallMode, steps[i].expectedSmall) << i;
  }
}

TEST(EnginePlay, AssistantFillsEveryOpenCellFromThePlacedDigits) {
  const PuzzleLine puzzle = fixtures::line(fixtures::kXLine);
  const auto layout = *HouseLayout::forBoard(puzzle.groups, true);
  Engine engine(puzzle);
  const int placed = firstOpenCell(engine);
  // Placed with the assistant off, so the peers still know nothing of this digit and the fill
  // below has to take it into account by itself.
  sudoku_set_user_answer(engine.h(), placed, engine.cell(placed).solution, 0, 0);
  // A stray pencil mark that the fill must overwrite rather than merge with or toggle.
  sudoku_toggle_elim_bit(engine.h(), firstOpenCell(engine, placed + 1), 5);
  sudoku_digit_assistant_all(engine.h());
  for (int cell = 0; cell < 81; ++cell) {
    const SudokuCellNative c = engine.cell(cell);
    if (c.given || c.userDigit) {
      EXPECT_EQ(c.smallMode, 0) << cell;
      continue;
    }
    int expected = 0x3FE;
    for (int other = 0; other < 81; ++other) {
      const SudokuCellNative o = engine.cell(other);
      // A clue's digit is read from the solution field, a player's from userDigit; an empty cell
      // gives 0 and rules nothing out. If the visible digits are 1 and 5, the expected mask is
      // 0x3FE without 0x22, which is 0x3DC.
      const int value = o.given ? o.solution : o.userDigit;
      if (value && layout.sees(cell, other)) expected &= ~bit(value);
    }
    EXPECT_EQ(c.candidates, expected) << cell;
    EXPECT_EQ(c.smallMode, 1) << cell;
    // Holds because the one digit placed above is correct; a wrong one could rule out a peer's
    // true digit.
    EXPECT_TRUE(c.candidates & bit(c.solution)) << cell;
  }
}

TEST(EnginePlay, AssistantOffHidesCandidatesAndOnShowsTheKeptOnes) {
  Engine engine(fixtures::line(fixtures::kIrregularXLine));
  sudoku_digit_assistant_all(engine.h());
  const int placed = firstOpenCell(engine);
  sudoku_set_user_answer(engine.h(), placed, engine.cell(placed).solution, 0, 1);
  // Each search starts after the previous hit, so placed, emptied and manual are three different
  // cells.
  const int emptied = firstOpenCell(engine, placed + 1);
  for (int d = 1; d <= 9; ++d) {
    // Toggling just the bits that are set leaves an empty mask with small mode still on, a state
    // the update below must turn off.
    if (engine.cell(emptied).candidates & bit(d)) sudoku_toggle_elim_bit(engine.h(), emptied, d);
  }
  const int manual = firstOpenCell(engine, emptied + 1);
  sudoku_toggle_small_mode(engine.h(), manual);  // kept mask, shown off by the player
  std::vector<SudokuCellNative> before(81);
  for (int cell = 0; cell < 81; ++cell) before[cell] = engine.cell(cell);
  // These guards keep the test meaningful: the placed cell must still have candidates under its
  // digit, or the userDigit condition below would go untested.
  ASSERT_NE(before[placed].candidates, 0);
  ASSERT_EQ(before[emptied].smallMode, 1);
  ASSERT_EQ(before[manual].smallMode, 0);

  sudoku_digit_assistant_hide(engine.h());
  for (int cell = 0; cell < 81; ++cell) {
    EXPECT_EQ(engine.cell(cell).smallMode, 0) << cell;
    EXPECT_EQ(engine.cell(cell).candidates, before[cell].candidates) << cell;
  }

  sudoku_digit_assistant_update(engine.h());
  for (int cell = 0; cell < 81; ++cell) {
    const SudokuCellNative &b = before[cell];
    // The update derives the display from the cell's content, not from the earlier flag: manual
    // goes from 0 to 1 and emptied from 1 to 0. The masks themselves are not recalculated.
    const bool shows = !b.given && !b.userDigit && b.candidates != 0;
    EXPECT_EQ(engine.cell(cell).smallMode, shows ? 1 : 0) << cell;
    EXPECT_EQ(engine.cell(cell).candidates, b.candidates) << cell;
  }
  EXPECT_EQ(engine.cell(manual).smallMode, 1);
  EXPECT_EQ(engine.cell(emptied).smallMode, 0);
  EXPECT_EQ(engine.cell(placed).smallMode, 0);
}

TEST(EnginePlay, RestartKeepsOnlyTheClues) {
  const PuzzleLine puzzle = fixtures::line(fixtures::kSquareLine);
  Engine engine(puzzle);
  const auto fresh = engine.bytes();
  sudoku_digit_assistant_all(engine.h());
  // The moves touch player digits, candidates and display flags, so a restart that forgot one of
  // these would show in the bytes.
  sudoku_set_user_answer(engine.h(), firstOpenCell(engine), 9, 0, 1);
  sudoku_toggle_small_mode(engine.h(), firstOpenCell(engine, 40));
  sudoku_restart(engine.h());
  EXPECT_EQ(engine.bytes(), fresh);
}

TEST(EnginePlay, MaxedDigitsCountClueAndPlayerDigits) {
  Engine engine(fixtures::line(fixtures::kSquareLine));
  // Relies on a puzzle line in which no digit has all nine of its places given as clues.
  EXPECT_EQ(maxed(engine), (std::array<int32_t, 10>{}));
  const std::vector<int> solution = engine.solution();
  const int digit = solution[firstOpenCell(engine)];
  for (int cell = 0; cell < 81; ++cell) {
    // Clue cells are skipped because they already count. A digit with four clues needs five
    // placements to reach nine.
    if (solution[cell] == digit && !engine.cell(cell).given)
      sudoku_set_user_answer(engine.h(), cell, digit, 0, 0);
  }
  std::array<int32_t, 10> expected{};
  expected[digit] = 1;
  EXPECT_EQ(maxed(engine), expected);
  engine.solve();
  expected.fill(1);
  expected[0] = 0;
  EXPECT_EQ(maxed(engine), expected);
}

TEST(EnginePlay, NeighboursAndGroupEdgesFollowTheBoard) {
  for (const std::string_view text : allBoardLines()) {
    const PuzzleLine puzzle = fixtures::line(text);
    const auto layout = *HouseLayout::forBoard(puzzle.groups, puzzle.isX);
    const Engine engine(puzzle);
    for (int a = 0; a < 81; ++a) {
      for (int b = 0; b < 81; ++b) {
        // All ordered pairs are compared, including a cell with itself, so the relation is also
        // checked in both directions.
        ASSERT_EQ(sudoku_are_neighbors(engine.h(), a, b), layout.sees(a, b) ? 1 : 0)
            << text << " " << a << "," << b;
      }
      // Cells 8 and 9 follow each other in the array but lie in different rows, so the column test
      // must come first. It also stops the read of groups[81] when a is 80.
      const int right = a % 9 < 8 && puzzle.groups[a] == puzzle.groups[a + 1];
      const int below = a < 72 && puzzle.groups[a] == puzzle.groups[a + 9];
      EXPECT_EQ(sudoku_same_group_right(engine.h(), a), right) << text << " " << a;
      EXPECT_EQ(sudoku_same_group_below(engine.h(), a), below) << text << " " << a;
    }
    EXPECT_EQ(sudoku_are_neighbors(engine.h(), 0, 81), 0);
    EXPECT_EQ(sudoku_same_group_right(engine.h(), -1), 0);
    EXPECT_EQ(sudoku_same_group_below(engine.h(), 81), 0);
  }
  // Opposite corners share only the diagonal.
  EXPECT_EQ(sudoku_are_neighbors(Engine(fixtures::line(fixtures::kXLine)).h(), 0, 80), 1);
  // Without the diagonal houses, cells 0 and 80 share no row, column or group.
  EXPECT_EQ(sudoku_are_neighbors(Engine(fixtures::line(fixtures::kSquareLine)).h(), 0, 80), 0);
}

TEST(EnginePlay, StateOfTheBoard) {
  for (const std::string_view text : allBoardLines()) {
    Engine engine(fixtures::line(text));
    EXPECT_EQ(engine.state(), 0) << text;
    engine.solve();
    EXPECT_EQ(engine.state(), 1) << text;
    const int cell = firstOpenCell(engine);
    const int right = engine.cell(cell).solution;
    // right % 9 + 1 gives a different digit that is still in range: 3 becomes 4 and 9 becomes 1.
    // The board stays full, so the state must be 2 (full but wrong), not 0 (unfinished).
    sudoku_set_user_answer(engine.h(), cell, right % 9 + 1, right, 0);
    EXPECT_EQ(engine.state(), 2) << text;
    sudoku_set_user_answer(engine.h(), cell, 0, right % 9 + 1, 0);
    EXPECT_EQ(engine.state(), 0) << text;
  }
}

TEST(EnginePlay, FullBoardWithoutAUniqueSolutionIsJudgedByTheHouses) {
  PuzzleLine puzzle = fixtures::line(fixtures::kSquareLine);
  const std::vector<int> solution = Engine(puzzle).solution();
  // With no clues many grids are possible, so a full board cannot be judged against one stored
  // solution.
  puzzle.clues.assign(81, 0);
  Engine engine(puzzle);
  for (int cell = 0; cell < 81; ++cell)
    sudoku_set_user_answer(engine.h(), cell, solution[cell], 0, 0);
  EXPECT_EQ(engine.state(), 1);
  // Cells 0 and 1 share a row, so copying the second digit into the first creates a duplicate
  // there.
  sudoku_set_user_answer(engine.h(), 0, solution[1], solution[0], 0);
  EXPECT_EQ(engine.state(), 2);
}
