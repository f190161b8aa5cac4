/*
 * Checks that a board survives being written to bytes and read back, and that the engine can
 * rebuild its solution when those bytes are damaged or bare. Most tests make or alter a state,
 * restore it into a second engine and compare digits, masks or the full byte block. The distance
 * is also compared with distanceFromBytes, which reads the same bytes without an engine handle.
 * The last tests feed in null pointers and random bytes, where the calls must return and keep
 * their results in range.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine_fixture.h"
#include "models/puzzle_state.h"

using namespace puzzle;
using namespace engine_fixture;

using namespace puzzle_state;

namespace {

// Clues are compared with the puzzle line rather than with another engine, so an error shared by
// two engines cannot hide. A given cell must report its clue as the solution digit too.
void expectCluesKept(const Engine &engine, const PuzzleLine &puzzle) {
  for (int i = 0; i < 81; ++i) {
    const SudokuCellNative cell = engine.cell(i);
    EXPECT_EQ(cell.group, puzzle.groups[i]) << i;
    EXPECT_EQ(cell.row, i / 9);
    EXPECT_EQ(cell.col, i % 9);
    EXPECT_EQ(cell.given, puzzle.clues[i] ? 1 : 0) << i;
    if (puzzle.clues[i]) {
      EXPECT_EQ(cell.solution, puzzle.clues[i]) << i;
    }
  }
}

// A few moves so that the player's fields are not all zero.
void play(Engine &engine) {
  // The masks are filled first so that the toggles below act on real candidates instead of empty
  // cells.
  sudoku_digit_assistant_all(engine.h());
  int moves = 0;
  for (int i = 0; i < 81 && moves < 6; ++i) {
    if (engine.cell(i).given) continue;
    // Even moves place the correct digit with the assistant on; odd moves toggle candidates 2, 4
    // and 6. Both kinds of player data are thus present within six open cells.
    if (moves % 2 == 0)
      sudoku_set_user_answer(engine.h(), i, engine.cell(i).solution, 0, 1);
    else
      sudoku_toggle_elim_bit(engine.h(), i, 1 + moves);
    ++moves;
  }
}

}  // namespace

TEST(EngineState, SolutionOfEveryBoardKind) {
  for (const std::string_view text : allBoardLines()) {
    const PuzzleLine puzzle = fixtures::line(text);
    const Engine engine(puzzle);
    expectCluesKept(engine, puzzle);
    EXPECT_TRUE(solvesBoard(puzzle, engine.solution())) << text;
  }
}

TEST(EngineState, BareRestoreReportsTheSolutionAtOnce) {
  for (const std::string_view text : {fixtures::kSquareLine, fixtures::kIrregularLine}) {
    const PuzzleLine puzzle = fixtures::line(text);
    Engine engine;
    // Nothing is called between the restore and the reads, so the restore itself has to leave the
    // solution ready.
    engine.restore(fixtures::bareState(puzzle));
    expectCluesKept(engine, puzzle);
    EXPECT_TRUE(solvesBoard(puzzle, engine.solution())) << text;
  }
}

TEST(EngineState, EngineStateRestoresWithoutAnyOtherCall) {
  for (const std::string_view text : allBoardLines()) {
    const PuzzleLine puzzle = fixtures::line(text);
    Engine original(puzzle);
    play(original);
    Engine copy;
    copy.restore(original.bytes());
    EXPECT_EQ(copy.solution(), original.solution()) << text;
    // Both arrays start at zero and are filled through the same call, so the copy must reproduce
    // the original's colours, not merely some valid colouring.
    std::array<int32_t, 9> colours{}, expected{};
    sudoku_get_color_map(copy.h(), colours.data());
    sudoku_get_color_map(original.h(), expected.data());
    EXPECT_EQ(colours, expected);
  }
}

TEST(EngineState, RoundTripIsBitForBit) {
  for (const std::string_view text : allBoardLines()) {
    Engine original(fixtures::line(text));
    play(original);
    const std::vector<uint8_t> bytes = original.bytes();
    Engine copy;
    copy.restore(bytes);
    // Equal bytes also cover fields with no accessor in these tests; the loop after it checks that
    // they are decoded the same way.
    EXPECT_EQ(copy.bytes(), bytes) << text;
    for (int i = 0; i < 81; ++i) EXPECT_EQ(copy.cell(i).candidates, original.cell(i).candidates);
  }
}

TEST(EngineState, PlayerFieldsAreKeptAsWritten) {
  std::vector<uint8_t> bytes = fixtures::bareState(fixtures::line(fixtures::kSquareLine));
  // Bits 0 and 12 stand for no digit. The raw value 0x13FF must survive the round trip, while the
  // accessor reports just bits 1 to 9, which is 0x3FE.
  setCellField(bytes, 0, kPencilMaskOffset, 0x3FF | 0x1000);
  setCellField(bytes, 0, kPlayerDigitOffset, 4);
  // Any non-zero flag means shown: the byte stays 7 in the state but is read as 1.
  bytes[kCandidatesShownOffset] = 7;
  Engine engine;
  engine.restore(bytes);
  const std::vector<uint8_t> out = engine.bytes();
  EXPECT_EQ(cellField(out, 0, kPencilMaskOffset), 0x3FFu | 0x1000u);
  EXPECT_EQ(out[kCandidatesShownOffset], 7);
  EXPECT_EQ(engine.cell(0).candidates, 0x3FE);
  EXPECT_EQ(engine.cell(0).smallMode, 1);
  EXPECT_EQ(engine.cell(0).userDigit, 4);
}

TEST(EngineState, DamagedEngineBytesAreRepairedOnRestore) {
  const PuzzleLine puzzle = fixtures::line(fixtures::kIrregularLine);
  const Engine good(puzzle);
  const std::vector<int> solution = good.solution();
  // The first cell without a clue. Damage to its solution digit cannot be put right by copying a
  // clue over it.
  const int open = [&] {
    int i = 0;
    while (puzzle.clues[i]) ++i;
    return i;
  }();
  struct Damage {
    const char *name;
    std::function<void(std::vector<uint8_t> &)> apply;
  };
  // Each entry spoils a fresh copy of a good state in its own way, and the same solution must come
  // back. Cells are 64 bytes long with the solution digit at offset 4. The last entry overwrites
  // 24 bytes that fall at offsets 12 to 35 of cell 80, since 5184 - 52 is 80 * 64 + 12.
  const std::vector<Damage> damages = {
      {"engine bytes wiped",
       [](std::vector<uint8_t> &b) {
         // Clears offsets 4 to 39 and 57 to 63 of each cell. Offsets 0 to 3 and 40 to 56 stay, and
         // the solution has to be rebuilt from what they hold.
         for (int c = 0; c < 81; ++c) {
           std::fill(b.begin() + c * 64 + 4, b.begin() + c * 64 + 40, 0);
           std::fill(b.begin() + c * 64 + 57, b.begin() + c * 64 + 64, 0);
         }
       }},
      {"one solution digit changed",
       [&](std::vector<uint8_t> &b) {
         setCellField(b, open * 64, 4, static_cast<uint32_t>(solution[open] % 9 + 1));
       }},
      {"two solution digits swapped",
       [&](std::vector<uint8_t> &b) {
         // Cell 1 starts at byte 64. Both digits remain in range after the swap, so a range check
         // alone would not notice it.
         const uint32_t first = cellField(b, 0, 4);
         setCellField(b, 0, 4, cellField(b, 64, 4));
         setCellField(b, 64, 4, first);
       }},
      {"solution out of range",
       [&](std::vector<uint8_t> &b) { setCellField(b, open * 64, 4, 77); }},
      {"header overwritten",
       [](std::vector<uint8_t> &b) { std::fill(b.end() - 52, b.end() - 28, 0xAB); }},
  };
  for (const Damage &damage : damages) {
    std::vector<uint8_t> bytes = good.bytes();
    damage.apply(bytes);
    Engine engine;
    engine.restore(bytes);
    EXPECT_EQ(engine.solution(), solution) << damage.name;
  }
}

TEST(EngineState, CluesWithSeveralSolutionsGiveNoSolutionDigits) {
  PuzzleLine puzzle = fixtures::line(fixtures::kSquareLine);
  puzzle.clues.assign(81, 0);
  // One clue leaves many solutions, and then even the clue's own cell reports 0 as its solution
  // while staying given.
  puzzle.clues[0] = 5;
  Engine engine(puzzle);
  const std::vector<int> solution = engine.solution();
  EXPECT_EQ(std::count(solution.begin(), solution.end(), 0), 81);
  EXPECT_EQ(engine.cell(0).given, 1);
  Engine copy;
  // The missing solution has to be stable: a restore must neither invent digits nor change the
  // bytes.
  copy.restore(engine.bytes());
  EXPECT_EQ(copy.bytes(), engine.bytes());
  EXPECT_EQ(copy.solution(), solution);
}

TEST(EngineState, DistanceMatchesTheStateReader) {
  const PuzzleLine puzzle = fixtures::line(fixtures::kXLine);
  Engine engine(puzzle);
  const std::vector<int> solution = engine.solution();
  for (int step = 0; step < 81; step += 7) {
    // Places a wrong but legal digit in every seventh cell that has no clue. The distance is
    // compared after each step, so a difference points to the step that caused it.
    if (!puzzle.clues[step]) sudoku_set_user_answer(engine.h(), step, solution[step] % 9 + 1, 0, 0);
    const std::vector<uint8_t> bytes = engine.bytes();
    EXPECT_EQ(sudoku_distance(engine.h()), distanceFromBytes(bytes)) << step;
  }
  const int clues = static_cast<int>(81 - std::count(puzzle.clues.begin(), puzzle.clues.end(), 0));
  engine.solve();
  EXPECT_EQ(sudoku_distance(engine.h()), 0);
  sudoku_restart(engine.h());
  // After a restart each cell without a clue counts as one: 30 clues would give a distance of 51.
  EXPECT_EQ(sudoku_distance(engine.h()), 81 - clues);
}

TEST(EngineState, NullArgumentsAreIgnored) {
  Engine engine(fixtures::line(fixtures::kSquareLine));
  const std::vector<uint8_t> before = engine.bytes();
  sudoku_set_puzzle_bytes(engine.h(), nullptr);
  sudoku_get_puzzle_bytes(engine.h(), nullptr);
  sudoku_get_cell(engine.h(), 0, nullptr);
  sudoku_get_cell(engine.h(), 81, nullptr);
  sudoku_maxed_digits(engine.h(), nullptr);
  sudoku_get_color_map(engine.h(), nullptr);
  // The code 2 lies outside the 0 and 1 passed elsewhere, and must leave the state as it was.
  sudoku_setup_loaded(engine.h(), 2, 0);
  sudoku_free(nullptr);
  sudoku_cancel(nullptr);
  sudoku_restart(nullptr);
  EXPECT_EQ(sudoku_get_state(nullptr, nullptr), 0);
  EXPECT_EQ(sudoku_distance(nullptr), 0);
  EXPECT_EQ(engine.bytes(), before);
  // 81 cells of 64 bytes each. Callers size their buffers by this number.
  EXPECT_EQ(sudoku_puzzle_byte_size(), 5184);
}

TEST(EngineState, ArbitraryBytesAreSurvivable) {
  // A fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 rng(7);
  // small goes up to 12, a little past the highest digit, so near-legal and just illegal values
  // both occur.
  std::uniform_int_distribution<int> byte(0, 255), small(0, 12);
  const std::vector<uint8_t> good = Engine(fixtures::line(fixtures::kIrregularLine)).bytes();
  for (int round = 0; round < 60; ++round) {
    std::vector<uint8_t> bytes = good;
    // A third of the rounds are pure noise. The others replace about 40 in 256 of the listed
    // fields and keep the rest of a good board.
    if (round % 3 == 0) {
      for (uint8_t &b : bytes) b = static_cast<uint8_t>(byte(rng));
    } else {
      // Fields near their legal range, so that more of the rules get to run.
      for (int cell = 0; cell < 81; ++cell) {
        for (const int field :
             {kGroupOffset, kClueOffset, kGivenOffset, kPlayerDigitOffset, kPencilMaskOffset}) {
          if (byte(rng) < 40)
            setCellField(bytes, cell * kCellStride, field, static_cast<uint32_t>(small(rng)));
        }
      }
    }
    Engine engine;
    engine.restore(bytes);
    // Four rounds in a row run through all four combinations of the two flags.
    sudoku_setup_loaded(engine.h(), round % 2, (round / 2) % 2);
    sudoku_digit_assistant_all(engine.h());
    for (int cell = 0; cell < 81; cell += 5) {
      // Since cell moves in steps of 5, cell % 10 is either 0 or 5, so the loop alternates between
      // clearing and placing.
      sudoku_set_user_answer(engine.h(), cell, cell % 10, 0, 1);
      sudoku_toggle_small_mode(engine.h(), cell);
      sudoku_toggle_elim_bit(engine.h(), cell, 1 + cell % 9);
      // Masking out bit 0 must leave nothing, which allows 0 and 1 and no other result.
      EXPECT_EQ(sudoku_are_neighbors(engine.h(), cell, 80 - cell) & ~1, 0);
    }
    const int state = engine.state();
    EXPECT_TRUE(state >= 0 && state <= 2);
    std::array<int32_t, 10> maxedDigits{};
    sudoku_maxed_digits(engine.h(), maxedDigits.data());
    const std::array<int32_t, 9> permutation = {3, 1, 2, 9, 8, 7, 4, 5, 6};
    std::vector<uint8_t> out = engine.bytes();
    sudoku_transform_puzzle(out.data(), round % 8, permutation.data());
    Engine again;
    again.restore(out);
    // Whatever the bytes have become, the engine and the separate reader must agree on the
    // distance.
    EXPECT_EQ(sudoku_distance(again.h()), distanceFromBytes(out));
  }
}
