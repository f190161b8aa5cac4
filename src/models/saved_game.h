#pragma once

#include <cstdint>
#include <vector>

#include "puzzle/core/puzzle_types.h"
#include "models/undo_entry.h"

// One saved game of the album: the fields a game needs to be played again.
struct SavedGame {
  std::vector<uint8_t> puzzleBytes;
  puzzle::SudokuMapType mapType = puzzle::SudokuMapType::square;
  puzzle::SudokuAdjType adjType = puzzle::SudokuAdjType::normal;
  puzzle::SudokuDifficulty difficulty = puzzle::SudokuDifficulty::moderate;
  std::vector<int> colorMap = std::vector<int>(9, 0);
  int elapsedSeconds = 0;
  bool digitAssistant = false;
  bool checkAnswer = false;
  bool hintsUsed = false;
  bool hadCheckError = false;
  bool receivedProgress = false;
  std::vector<UndoEntry> undoStack;  // oldest first
  std::vector<UndoEntry> redoStack;  // oldest first
};
