#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

#include "import/puzzle_progress.h"
#include "models/saved_game.h"
#include "puzzle/core/puzzle_types.h"

namespace import {

using Cells = std::array<int32_t, 81>;

// The standard box map: boxes 0..8 row by row.
Cells standardBoxMap();

// A puzzle read from text by one of the parsers.
struct ParsedPuzzle {
  Cells clues{};
  Cells groupMap{};
  puzzle::SudokuMapType mapType = puzzle::SudokuMapType::square;
  puzzle::SudokuAdjType adjType = puzzle::SudokuAdjType::normal;
  QString format;
  std::optional<QString> sourceUri;
  models::SavedGamePtr savedGame;
  std::optional<PuzzleProgress> progress;

  int nClues() const;
  // The same puzzle read as X-Sudoku, without a saved game.
  ParsedPuzzle asXSudoku() const;
};

}  // namespace import
