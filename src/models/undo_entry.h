#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

#include "puzzle/core/puzzle_types.h"

namespace models {

using namespace puzzle;

// The whole game state before one change: the engine's bytes and the flags around them.
struct UndoEntry {
  std::vector<uint8_t> bytes;
  int selectedCell = -1;
  puzzle::SudokuMarker marker = puzzle::SudokuMarker::pen;
  bool digitAssistant = false;
  bool checkAnswer = false;

  bool operator==(const UndoEntry &) const = default;

  // {"b": Base64 bytes, "s": cell, "m": marker 0..3, "d": assistant, "c": check}
  nlohmann::ordered_json toJson() const;
  // Nothing when "b", "s", "m" or "d" is missing or mistyped, "c" is mistyped or "b" is
  // not Base64. The marker is clamped to 0..3, a cell outside -1..80 becomes -1.
  static std::optional<UndoEntry> fromJson(const nlohmann::ordered_json &json);
};

}  // namespace models
