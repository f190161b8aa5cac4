/*
 * Hands checkPuzzle flat arrays for a board and checks whether it accepts them and which group
 * colours it settles on. The tests start from a sound input built on a seeded random solution and
 * then alter a copy or a field, so a refusal can be traced to that change.
 */
#include "generation/puzzle_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace puzzle;
using namespace engine;

namespace {

// A square solution that also fills both diagonals with nine digits.

struct Input {
  std::vector<int32_t> clues, solution, groups;
  // Alternating colours suit the square boxes: neighbours differ by 1 or 3 in number, so one is
  // odd and the other even.
  std::vector<int32_t> colours = {0, 1, 0, 1, 0, 1, 0, 1, 0};
};

Input squareInput(const Grid &solution) {
  Input in;
  auto boxes = boxGroupMap();
  for (int cell = 0; cell < 81; ++cell) {
    in.solution.push_back(solution[cell]);
    // Keeps columns 0, 3 and 6 as clues, 27 in all, and marks the other cells open with 0. Cells 1
    // and 5 are therefore open when the damage cases change them.
    in.clues.push_back(cell % 3 == 0 ? solution[cell] : 0);
    in.groups.push_back(boxes[cell]);
  }
  return in;
}

// The fixed seed gives the same grid on every run; false leaves the diagonals out of the houses.
Grid plainSolution() {
  RandomSource rng(12);
  return *randomSolutionGrid(BoardHouses(boxGroupMap(), false), rng);
}

Grid xSolution() {
  RandomSource rng(13);
  return *randomSolutionGrid(BoardHouses(boxGroupMap(), true), rng);
}

// Only pointers are passed, without lengths, so a damage case may change values but must not
// shorten a vector.
std::optional<CheckedPuzzle> check(int mapType, int adjType, const Input &in) {
  return checkPuzzle(mapType, adjType, in.clues.data(), in.solution.data(), in.groups.data(),
                     in.colours.data());
}

TEST(PuzzleBuilder, AcceptsSoundPuzzlesAndRefusesBrokenOnes) {
  const Input good = squareInput(plainSolution());
  struct Case {
    const char *what;
    std::function<void(Input &)> damage;
    int mapType, adjType;
    bool accepted;
  };
  // The changed clue stays in range: a 9 becomes 9 % 9 + 1 = 1 and a 4 becomes 5. Swapping cells 0
  // and 9 keeps their column and box whole but repeats a digit in rows 0 and 1. Moving cell 3 to
  // group 0 gives ten cells there and eight in group 1, whereas swapping the groups of cells 2 and
  // 3 keeps nine in each.
  const std::vector<Case> cases = {
      {"sound square puzzle", [](Input &) {}, 0, 0, true},
      {"clue disagrees with solution", [](Input &in) { in.clues[0] = in.solution[0] % 9 + 1; }, 0,
       0, false},
      {"clue out of range", [](Input &in) { in.clues[1] = 10; }, 0, 0, false},
      {"solution digit 0", [](Input &in) { in.solution[5] = 0; }, 0, 0, false},
      {"two cells swapped in a row", [](Input &in) { std::swap(in.solution[0], in.solution[9]); },
       0, 0, false},
      {"group of ten cells", [](Input &in) { in.groups[3] = 0; }, 0, 0, false},
      {"irregular groups on a square map", [](Input &in) { std::swap(in.groups[2], in.groups[3]); },
       0, 0, false},
      {"unknown map code", [](Input &) {}, 2, 0, false},
      {"unknown adjacency code", [](Input &) {}, 0, 3, false},
  };
  for (const Case &c : cases) {
    Input in = good;
    c.damage(in);
    EXPECT_EQ(check(c.mapType, c.adjType, in).has_value(), c.accepted) << c.what;
  }
}

TEST(PuzzleBuilder, DiagonalsCountOnlyOnXBoards) {
  Input x = squareInput(xSolution());
  EXPECT_TRUE(check(0, 1, x));
  // Swapping two whole columns of one stack keeps every row, column and box but moves
  // digits off the diagonals.
  Input moved = x;
  for (int row = 0; row < 9; ++row) std::swap(moved.solution[row * 9], moved.solution[row * 9 + 1]);
  // The old clues would disagree with the swapped columns and cause a refusal of their own, so
  // they are cleared.
  for (int cell = 0; cell < 81; ++cell) moved.clues[cell] = 0;
  EXPECT_TRUE(check(0, 0, moved));
  EXPECT_FALSE(check(0, 1, moved));
}

TEST(PuzzleBuilder, KeepsFittingColoursAndRecoloursClashingOnes) {
  Input in = squareInput(plainSolution());
  // Read as three rows of boxes, no two boxes sharing a side have the same colour, so this unusual
  // choice must survive.
  in.colours = {2, 3, 2, 0, 1, 0, 2, 3, 2};
  auto kept = check(0, 0, in);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->colours, (GroupColours{2, 3, 2, 0, 1, 0, 2, 3, 2}));
  in.colours = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto recoloured = check(0, 0, in);
  ASSERT_TRUE(recoloured);
  EXPECT_EQ(recoloured->colours, (GroupColours{0, 1, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(recoloured->clues[3], in.clues[3]);
  EXPECT_EQ(recoloured->clues[4], 0);
}

}  // namespace
