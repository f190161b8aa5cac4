// Field layout of the engine's 5184-byte puzzle state: 81 records of 64 bytes, one per
// cell, little-endian 32-bit fields. Bytes not named here belong to the engine.
#ifndef SUDOKU_STATE_LAYOUT_H
#define SUDOKU_STATE_LAYOUT_H

#include <cstdint>

#include "sudoku_engine.h"

namespace puzzle_state {
inline constexpr int kByteSize = SUDOKU_PUZZLE_BYTE_SIZE;
inline constexpr int kCellStride = 64;
inline constexpr int kGroupOffset = 0;
inline constexpr int kClueOffset = 40;
inline constexpr int kGivenOffset = 44;
inline constexpr int kPencilMaskOffset = 48;
inline constexpr int kPlayerDigitOffset = 52;
inline constexpr int kCandidatesShownOffset = 56;
inline constexpr uint32_t kPencilMaskBits = 0x3FE;
static_assert(kByteSize == 81 * kCellStride);
}  // namespace puzzle_state

#endif
