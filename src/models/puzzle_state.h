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
