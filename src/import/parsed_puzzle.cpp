/*
 * Supplies the standard box map, the clue count and the X-Sudoku reading of a parsed puzzle.
 */
#include "import/parsed_puzzle.h"

namespace import {

Cells standardBoxMap() {
  Cells map{};
  // Cell 40 gives (40 / 27) * 3 + (40 % 9) / 3 = 3 + 1, box 4.
  for (int i = 0; i < 81; ++i) map[i] = (i / 27) * 3 + (i % 9) / 3;
  return map;
}

int ParsedPuzzle::nClues() const {
  int n = 0;
  for (int32_t clue : clues) n += clue != 0 ? 1 : 0;
  return n;
}

ParsedPuzzle ParsedPuzzle::asXSudoku() const {
  ParsedPuzzle x = *this;
  x.adjType = puzzle::SudokuAdjType::xSudoku;
  // classifyParsed returns early for a saved game, which would bypass the changed rules.
  x.savedGame.reset();
  return x;
}

}  // namespace import
