#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "models/json_reader.h"
#include "puzzle/core/puzzle_types.h"

namespace models {

using namespace puzzle;

// One pre-generated puzzle of a queue bin; never changed once made.
struct PuzzleQueueEntry {
  std::vector<uint8_t> puzzleBytes;
  std::vector<int> colorMap;
  SudokuMapType mapType = SudokuMapType::square;
  SudokuAdjType adjType = SudokuAdjType::normal;
  SudokuDifficulty difficulty = SudokuDifficulty::moderate;

  bool operator==(const PuzzleQueueEntry &) const = default;

  QString kindKey() const;

  // "puzzleBytes", "colorMap", "mapType", "adjType", "difficulty", "schemaVersion" 2.
  Json toJson() const;
  // Fails on a missing key, a value of another type or text that is not Base64. Codes are
  // clamped; a file without "schemaVersion" carries the six difficulty levels of version 1.
  static ReadResult<PuzzleQueueEntry> fromJson(const Json &json);
};

}  // namespace models
