#pragma once

#include <cstdint>

struct SudokuEngine;

// The 5184-byte puzzle state: the player-visible fields at their fixed offsets, and in the
// engine's own bytes the solution of each cell, the group colours (first nine cells) and
// a header (last cell) with a checksum over what the solution depends on.
namespace engine {

void writeState(const SudokuEngine &e, uint8_t *state);
// Loads a state; engine bytes that are missing or do not fit the clues are rebuilt.
void readState(SudokuEngine &e, const uint8_t *state);

// Moves whole cell records by symmetry 0..7 and relabels digits by permutation (digit d
// becomes permutation[d - 1]); the group colours and the header stay where they are.
// Returns false, leaving the state alone, for a bad code or a permutation of other values.
bool transformState(uint8_t *state, int32_t symmetry, const int32_t *permutation);

}  // namespace engine
