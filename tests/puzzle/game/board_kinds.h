#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "sample_puzzles.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "puzzle/game/puzzle_engine.h"

// The four board kinds, each as a minimal puzzle, and a game of one loaded from its bare
// state as the app loads a saved game.
namespace board_kinds {

using namespace puzzle;

struct BoardKind {
  const char *name;
  std::string_view line;
  SudokuMapType map;
  SudokuAdjType adj;
};

inline const std::vector<BoardKind> &all() {
  static const std::vector<BoardKind> kinds = {
      {"square", fixtures::kSquareLine, SudokuMapType::square, SudokuAdjType::normal},
      {"X", fixtures::kXLine, SudokuMapType::square, SudokuAdjType::xSudoku},
      {"irregular", fixtures::kIrregularLine, SudokuMapType::irregular, SudokuAdjType::normal},
      {"irregular X", fixtures::kIrregularXLine, SudokuMapType::irregular, SudokuAdjType::xSudoku},
  };
  return kinds;
}

// Loads the kind's puzzle into the engine; the instance it plays on.
inline std::shared_ptr<PuzzleFFI> load(PuzzleEngine &engine, const BoardKind &kind) {
  auto instance = std::make_shared<PuzzleFFI>();
  instance->restoreBytes(fixtures::bareState(fixtures::line(kind.line)));
  instance->setupLoaded(kind.map, kind.adj);
  engine.setPuzzleKind(kind.map, kind.adj, SudokuDifficulty::moderate);
  engine.loadFromFFI(instance, std::vector<int>(9, 0));
  return instance;
}

}  // namespace board_kinds
