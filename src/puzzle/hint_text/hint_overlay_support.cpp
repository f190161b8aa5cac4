/*
 * Answers from the live board which digits an open cell could still hold and which group a cell
 * belongs to. The work is done on the plain cell array, and the engine overloads only pass on its
 * cells and board type. Candidates are found by marking the digits held by the cell's peers and
 * collecting the unmarked ones.
 */
#include "puzzle/hint_text/hint_overlay_support.h"

#include "puzzle/core/board_geometry.h"
#include "puzzle/game/puzzle_engine.h"

namespace puzzle {

namespace hint_overlay {

namespace {

bool isPeer(const CellData &self, int cell, const CellData &other, int otherCell, bool isX) {
  // Needed first, since a cell shares its own row, column and group.
  if (otherCell == cell) return false;
  if (otherCell / 9 == cell / 9 || otherCell % 9 == cell % 9) return true;
  if (other.group == self.group) return true;
  if (!isX) return false;
  // Cell 40, in the centre, lies on both diagonals, so cells on either one are its peers.
  return (onMainDiagonal(cell) && onMainDiagonal(otherCell)) ||
         (onAntiDiagonal(cell) && onAntiDiagonal(otherCell));
}

int heldDigit(const CellData &data) { return data.given ? data.solution : data.userDigit; }

}  // namespace

std::vector<int> _naturalCandidates(const GameCells &cells, SudokuAdjType adjType, int cell) {
  if (cell < 0 || cell >= kCellCount || !cells[cell]) return {};
  const CellData &self = *cells[cell];
  if (self.given || self.userDigit != 0) return {};
  const bool isX = adjType == SudokuAdjType::xSudoku;
  bool held[10] = {};
  for (int other = 0; other < kCellCount; ++other) {
    if (!cells[other] || !isPeer(self, cell, *cells[other], other, isX)) continue;
    int digit = heldDigit(*cells[other]);
    // Keeps out the 0 of an open cell and any value that would index past the array.
    if (digit >= 1 && digit <= 9) held[digit] = true;
  }
  std::vector<int> digits;
  for (int digit = 1; digit <= 9; ++digit) {
    if (!held[digit]) digits.push_back(digit);
  }
  return digits;
}

int regionOf(const GameCells &cells, int cell) {
  if (cell < 0 || cell >= kCellCount || !cells[cell]) return -1;
  return cells[cell]->group;
}

std::vector<int> _naturalCandidates(const PuzzleEngine &engine, int cell) {
  return _naturalCandidates(engine.cells(), engine.adjType(), cell);
}

int regionOf(const PuzzleEngine &engine, int cell) { return regionOf(engine.cells(), cell); }

}  // namespace hint_overlay

}  // namespace puzzle
