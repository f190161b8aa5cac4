#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Field layout of the engine's 5184-byte puzzle state: 81 records of 64 bytes, one per
// cell, little-endian 32-bit fields. Bytes not named here belong to the engine.
namespace puzzle_state {
inline constexpr int kByteSize = 5184;
inline constexpr int kCellStride = 64;
inline constexpr int kGroupOffset = 0;
inline constexpr int kClueOffset = 40;
inline constexpr int kGivenOffset = 44;
inline constexpr int kPencilMaskOffset = 48;
inline constexpr int kPlayerDigitOffset = 52;
inline constexpr int kCandidatesShownOffset = 56;
inline constexpr uint32_t kPencilMaskBits = 0x3FE;
}  // namespace puzzle_state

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
