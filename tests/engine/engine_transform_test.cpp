/*
 * Turns and mirrors stored boards while renaming their digits, then checks that the result is
 * still the same puzzle. The transform works in place on a byte block, so the helpers copy a
 * played state, transform the copy and compare it with the original or restore it into an engine.
 * Undoing, solving again and a cell by cell table each test the result from another side. A last
 * test covers the queue depth numbers.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "models/puzzle_state.h"

using namespace puzzle;
using namespace engine_fixture;

using namespace puzzle_state;

namespace {

// Codes 0 to 5 undo themselves, being the identity, mirrors and the half turn. The quarter turns 6
// and 7 undo each other.
constexpr int kInverse[8] = {0, 1, 2, 3, 4, 5, 7, 6};

using Permutation = std::array<int32_t, 9>;

// Entry 0 must stay the identity, because other tests pick it by index when digits are not to
// change. The list is built once, so the returned reference stays valid.
const std::vector<Permutation> &permutations() {
  static const std::vector<Permutation> list = {{1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                {9, 8, 7, 6, 5, 4, 3, 2, 1},
                                                {2, 3, 4, 5, 6, 7, 8, 9, 1},
                                                {5, 1, 9, 3, 7, 2, 8, 4, 6}};
  return list;
}

Permutation inverse(const Permutation &p) {
  Permutation inv{};
  // Digit i + 1 becomes p[i], so the inverse stores i + 1 at the place of p[i]. For {2, 3, ..., 9,
  // 1} this gives {9, 1, 2, ..., 8}.
  for (int i = 0; i < 9; ++i) inv[p[i] - 1] = i + 1;
  return inv;
}

std::vector<uint8_t> playedState(const PuzzleLine &puzzle) {
  Engine engine(puzzle);
  sudoku_digit_assistant_all(engine.h());
  for (int i = 0, placed = 0; i < 81 && placed < 5; ++i) {
    if (engine.cell(i).given) continue;
    sudoku_set_user_answer(engine.h(), i, engine.cell(i).solution, 0, 1);
    // Marks the cell after the one just filled. That cell may be a clue, or index 81 when i is 80;
    // the engine ignores the call in both cases.
    sudoku_toggle_elim_bit(engine.h(), i + 1, 3);
    ++placed;
  }
  return engine.bytes();
}

// The state is taken by value, so the caller's bytes stay intact for the comparison. The
// permutation is a raw pointer so that null can be passed too.
std::vector<uint8_t> transformed(std::vector<uint8_t> bytes, int symmetry,
                                 const int32_t *permutation) {
  sudoku_transform_puzzle(bytes.data(), symmetry, permutation);
  return bytes;
}

// The clues and regions come from the bytes, but the diagonal rule is passed in by the caller, and
// no symmetry changes it.
PuzzleLine boardOf(const std::vector<uint8_t> &bytes, bool isX) {
  PuzzleLine puzzle;
  const CluesAndRegions fields = cluesAndRegions(bytes);
  puzzle.clues.assign(fields.clues.begin(), fields.clues.end());
  puzzle.groups.assign(fields.regions.begin(), fields.regions.end());
  puzzle.isX = isX;
  return puzzle;
}

}  // namespace

TEST(EngineTransform, EachSymmetryIsUndoneByItsInverse) {
  for (const std::string_view text : allBoardLines()) {
    const std::vector<uint8_t> original = playedState(fixtures::line(text));
    for (int symmetry = 0; symmetry < 8; ++symmetry) {
      for (const Permutation &p : permutations()) {
        const std::vector<uint8_t> there = transformed(original, symmetry, p.data());
        // Symmetry 0 with the identity permutation is the one pair that may leave the bytes
        // unchanged; any other must alter them, or the undo check would prove nothing.
        if (symmetry != 0 || p != permutations()[0]) {
          EXPECT_NE(there, original);
        }
        const Permutation back = inverse(p);
        EXPECT_EQ(transformed(there, kInverse[symmetry], back.data()), original)
            << text << " " << symmetry;
      }
    }
  }
}

TEST(EngineTransform, SolutionsStayValidAndColoursStayWithTheirGroups) {
  for (const std::string_view text : allBoardLines()) {
    const PuzzleLine puzzle = fixtures::line(text);
    const std::vector<uint8_t> original = playedState(puzzle);
    Engine source;
    source.restore(original);
    std::array<int32_t, 9> colours{};
    sudoku_get_color_map(source.h(), colours.data());
    for (int symmetry = 0; symmetry < 8; ++symmetry) {
      // Eight symmetries share four permutations, so each permutation is used twice and symmetries
      // 0 and 4 run with the identity.
      const Permutation &p = permutations()[symmetry % permutations().size()];
      const std::vector<uint8_t> bytes = transformed(original, symmetry, p.data());
      Engine engine;
      engine.restore(bytes);
      const PuzzleLine board = boardOf(bytes, puzzle.isX);
      EXPECT_TRUE(solvesBoard(board, engine.solution())) << text << " " << symmetry;
      std::array<int32_t, 9> after{};
      sudoku_get_color_map(engine.h(), after.data());
      // The colours are listed by group number, so moving the cells must not reorder them.
      EXPECT_EQ(after, colours);
      // The engine's copy agrees with a solve from scratch of the transformed clues.
      Engine fresh(board);
      EXPECT_EQ(engine.solution(), fresh.solution());
      // Each player digit moves and is renamed together with its solution digit, so right stays
      // right and wrong stays wrong.
      EXPECT_EQ(sudoku_distance(engine.h()), sudoku_distance(source.h()));
    }
  }
}

TEST(EngineTransform, BadArgumentsLeaveTheStateAlone) {
  const std::vector<uint8_t> original = playedState(fixtures::line(fixtures::kIrregularLine));
  // Swaps 1 and 2, so if a bad symmetry code were ignored and the digits still renamed, the bytes
  // would differ.
  const Permutation good = {2, 1, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    int symmetry;
    Permutation permutation;
  };
  // The first three cases spoil just the symmetry. The rest keep symmetry 1, which is valid, and
  // use a permutation with 8 twice and 9 missing, or with a value of 0, 10 or -1.
  const std::vector<Case> cases = {
      {-1, good},
      {8, good},
      {1 << 30, good},
      {1, {1, 2, 3, 4, 5, 6, 7, 8, 8}},
      {1, {0, 2, 3, 4, 5, 6, 7, 8, 9}},
      {1, {1, 2, 3, 4, 5, 6, 7, 8, 10}},
      {1, {-1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(transformed(original, c.symmetry, c.permutation.data()), original) << c.symmetry;
  }
  // A missing permutation cancels the whole call; it does not stand for the identity, as symmetry
  // 1 alone would move cells.
  EXPECT_EQ(transformed(original, 1, nullptr), original);
  sudoku_transform_puzzle(nullptr, 1, good.data());
}

TEST(EngineTransform, CellsMoveAsTheSymmetryTablesSay) {
  // Source cell of (row, col) for each code.
  const auto source = [](int symmetry, int r, int c) {
    // The table runs backwards, from a target cell to where its content came from. For code 6,
    // target (0, 1) takes source (7, 0), which is cell 63; for code 7, target (7, 0) takes source
    // (0, 1), which is cell 1.
    const int table[8][2] = {{r, c}, {8 - r, c},     {r, 8 - c}, {8 - r, 8 - c},
                             {c, r}, {8 - c, 8 - r}, {8 - c, r}, {c, 8 - r}};
    return table[symmetry][0] * 9 + table[symmetry][1];
  };
  const std::vector<uint8_t> original = playedState(fixtures::line(fixtures::kIrregularXLine));
  // With digits left unrenamed, clues, player digits and masks can be compared as raw values.
  const Permutation identity = permutations()[0];
  for (int symmetry = 0; symmetry < 8; ++symmetry) {
    const std::vector<uint8_t> bytes = transformed(original, symmetry, identity.data());
    for (int cell = 0; cell < 81; ++cell) {
      const int from = source(symmetry, cell / 9, cell % 9) * kCellStride;
      for (const int field :
           {kGroupOffset, kClueOffset, kGivenOffset, kPencilMaskOffset, kPlayerDigitOffset}) {
        EXPECT_EQ(cellField(bytes, cell * kCellStride, field), cellField(original, from, field));
      }
      // The shown flag is a single byte, so it is read directly instead of through cellField.
      EXPECT_EQ(bytes[cell * kCellStride + kCandidatesShownOffset],
                original[from + kCandidatesShownOffset]);
    }
  }
}

TEST(EngineQueueDepth, DeeperForTheQuickLevelsAndNothingForBadCodes) {
  for (int map = 0; map < 2; ++map) {
    for (int adj = 0; adj < 2; ++adj) {
      // Starts above any expected depth, so the first comparison passes and later ones check that
      // the depth never rises with difficulty.
      int previous = 1 << 30;
      for (int difficulty = 0; difficulty < 10; ++difficulty) {
        const int depth = sudoku_desired_queue_depth(map, adj, difficulty);
        EXPECT_GE(depth, 2);
        EXPECT_LE(depth, previous);
        previous = depth;
      }
      // Needed because equal depths throughout would satisfy the loop.
      EXPECT_GT(sudoku_desired_queue_depth(map, adj, 0), sudoku_desired_queue_depth(map, adj, 9));
    }
  }
  // Each tuple has one bad code and two good ones, so each argument is shown to be checked
  // separately. The result 0 cannot be mistaken for a real depth, which is at least 2.
  for (const auto &[map, adj, difficulty] :
       {std::tuple{2, 0, 0}, {0, -1, 0}, {0, 0, 10}, {0, 0, -1}}) {
    EXPECT_EQ(sudoku_desired_queue_depth(map, adj, difficulty), 0);
  }
}
