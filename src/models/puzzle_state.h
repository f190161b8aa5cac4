#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sudoku_state_layout.h"

// Readers of the puzzle state's player-visible fields, without the engine.

struct CluesAndRegions {
  std::vector<int32_t> clues;
  std::vector<int32_t> regions;
};

// The 32-bit field at cellOffset + fieldOffset; throws std::out_of_range past the end.
uint32_t cellField(std::span<const uint8_t> bytes, int cellOffset, int fieldOffset);
void setCellField(std::span<uint8_t> bytes, int cellOffset, int fieldOffset, uint32_t value);

CluesAndRegions cluesAndRegions(std::span<const uint8_t> bytes);

// Open cells still without a player digit; records are length / 81 bytes apart.
int distanceFromBytes(std::span<const uint8_t> bytes);

namespace models {

// Whether the bytes can go to the engine: a whole state whose groups 0..8 hold nine cells
// each, whose clue and player digits are 0..9 and whose pencil marks lie within 1..9.
bool isValidPuzzleState(std::span<const uint8_t> bytes);

}  // namespace models
