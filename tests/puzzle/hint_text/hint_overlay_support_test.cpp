// The natural candidates and groups that the hint card reads from the live game.
#include "puzzle/hint_text/hint_overlay_support.h"

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "puzzle/core/board_geometry.h"
#include "puzzle/game/puzzle_engine.h"
#include "sample_puzzles.h"

using namespace puzzle;
using namespace solver;

using namespace hint_overlay;

namespace {

int at(int row, int column) { return (row - 1) * 9 + (column - 1); }

// An empty square board: every cell open, groups the 3x3 boxes.
GameCells emptyBoard() {
  GameCells cells;
  const std::vector<int> groups = squareGroupMap();
  for (int cell = 0; cell < kCellCount; ++cell) {
    CellData data;
    data.group = groups[cell];
    data.row = cell / 9;
    data.col = cell % 9;
    cells[cell] = data;
  }
  return cells;
}

void give(GameCells &cells, int cell, int digit) {
  cells[cell]->given = 1;
  cells[cell]->solution = digit;
}

void play(GameCells &cells, int cell, int digit, int solution = 0) {
  cells[cell]->userDigit = digit;
  cells[cell]->solution = solution;
}

TEST(NaturalCandidates, DigitsThatNoPeerHolds) {
  GameCells cells = emptyBoard();
  give(cells, at(1, 9), 1);       // row
  play(cells, at(9, 1), 2, 8);    // column: the player's digit counts, not the solution
  give(cells, at(2, 2), 3);       // box
  give(cells, at(9, 9), 4);       // main diagonal, a peer only on X boards
  give(cells, at(5, 5), 5);       // main diagonal too
  cells[at(2, 3)]->solution = 6;  // an empty peer holds nothing, whatever its solution
  play(cells, at(6, 7), 7);       // no peer at all

  struct Row {
    const char *name;
    int cell;
    SudokuAdjType adj;
    std::vector<int> digits;
  };
  const Row rows[] = {
      {"normal board", at(1, 1), SudokuAdjType::normal, {4, 5, 6, 7, 8, 9}},
      {"x board", at(1, 1), SudokuAdjType::xSudoku, {6, 7, 8, 9}},
      {"player's digit", at(9, 1), SudokuAdjType::xSudoku, {}},
      {"off the diagonals", at(2, 1), SudokuAdjType::xSudoku, {1, 4, 5, 6, 7, 8, 9}},
      {"given cell", at(1, 9), SudokuAdjType::normal, {}},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(_naturalCandidates(cells, row.adj, row.cell), row.digits) << row.name;
  }
  EXPECT_TRUE(_naturalCandidates(cells, SudokuAdjType::normal, at(6, 7)).empty());
}

TEST(NaturalCandidates, AntiDiagonalPeersOnlyOnXBoards) {
  GameCells cells = emptyBoard();
  give(cells, at(1, 9), 1);
  give(cells, at(5, 5), 5);
  EXPECT_EQ(_naturalCandidates(cells, SudokuAdjType::normal, at(9, 1)),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(_naturalCandidates(cells, SudokuAdjType::xSudoku, at(9, 1)),
            (std::vector<int>{2, 3, 4, 6, 7, 8, 9}));
}

TEST(NaturalCandidates, IrregularGroupsAndMissingCells) {
  GameCells cells = emptyBoard();
  // Put r1c1 and r9c9 into one group: they become peers.
  cells[at(9, 9)]->group = cells[at(1, 1)]->group;
  give(cells, at(9, 9), 9);
  EXPECT_EQ(_naturalCandidates(cells, SudokuAdjType::normal, at(1, 1)),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // A peer without data holds nothing; a cell without data has no candidates.
  cells[at(9, 9)].reset();
  EXPECT_EQ(_naturalCandidates(cells, SudokuAdjType::normal, at(1, 1)).size(), 9u);
  EXPECT_TRUE(_naturalCandidates(cells, SudokuAdjType::normal, at(9, 9)).empty());
  EXPECT_TRUE(_naturalCandidates(cells, SudokuAdjType::normal, -1).empty());
  EXPECT_TRUE(_naturalCandidates(cells, SudokuAdjType::normal, 81).empty());
}

TEST(RegionOf, GroupOfTheCellOrMinusOne) {
  GameCells cells = emptyBoard();
  cells[at(5, 5)]->group = 7;
  cells[at(1, 1)].reset();
  EXPECT_EQ(regionOf(cells, at(5, 5)), 7);
  EXPECT_EQ(regionOf(cells, at(9, 9)), 8);
  EXPECT_EQ(regionOf(cells, at(1, 1)), -1);
  EXPECT_EQ(regionOf(cells, 81), -1);
}

TEST(HintOverlaySupport, ReadsTheLiveGameState) {
  PuzzleEngine engine;
  EXPECT_TRUE(_naturalCandidates(engine, at(1, 1)).empty());  // no game loaded
  EXPECT_EQ(regionOf(engine, at(1, 1)), -1);

  // In the classic puzzle r2c2 sees 1, 3, 5, 6, 8 and 9; its diagonal holds 2, 5, 8 and 9.
  fixture::GameBuilder().loadInto(engine);
  EXPECT_EQ(_naturalCandidates(engine, at(2, 2)), (std::vector<int>{2, 4, 7}));
  engine.setPuzzleKind(SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::moderate);
  EXPECT_EQ(_naturalCandidates(engine, at(2, 2)), (std::vector<int>{4, 7}));
  EXPECT_EQ(regionOf(engine, at(5, 5)), 4);

  // The groups are the game's own.
  fixture::GameBuilder(fixtures::kIrregularLine).loadInto(engine);
  EXPECT_EQ(regionOf(engine, at(1, 4)), 4);
}

}  // namespace
