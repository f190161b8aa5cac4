/*
 * Reads and writes the 32-bit fields of a board kept as 81 equally spaced cell records in one span
 * of bytes. The single-field accessors check their range at each call; the board scans test the
 * span's length up front. A span of unfit length makes a scan return a default result or false
 * instead of throwing.
 */
#include "models/puzzle_state.h"

#include <stdexcept>
#include <string>

using namespace puzzle_state;

namespace {

// The sum is taken in 64 bits so that two large offsets cannot wrap past the test. In 100 bytes a
// start of 96 passes, since 96 + 4 = 100, and 97 throws.
void checkRange(size_t size, int cellOffset, int fieldOffset) {
  const long long start = static_cast<long long>(cellOffset) + fieldOffset;
  if (start < 0 || start + 4 > static_cast<long long>(size)) {
    throw std::out_of_range("cellField: offset " + std::to_string(start) + " outside " +
                            std::to_string(size) + " bytes");
  }
}

// Joins the bytes lowest first, whatever the host's byte order or alignment: 01 02 00 00 gives
// 513. The caller makes sure that four bytes follow at.
uint32_t readU32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

uint32_t cellField(std::span<const uint8_t> bytes, int cellOffset, int fieldOffset) {
  checkRange(bytes.size(), cellOffset, fieldOffset);
  return readU32(bytes, static_cast<size_t>(cellOffset + fieldOffset));
}

void setCellField(std::span<uint8_t> bytes, int cellOffset, int fieldOffset, uint32_t value) {
  checkRange(bytes.size(), cellOffset, fieldOffset);
  const size_t at = static_cast<size_t>(cellOffset + fieldOffset);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

CluesAndRegions cluesAndRegions(std::span<const uint8_t> bytes) {
  CluesAndRegions result{std::vector<int32_t>(81, 0), std::vector<int32_t>(81, 0)};
  // A short span still yields two lists of 81 zeros, so callers can index them by cell.
  if (bytes.size() < static_cast<size_t>(kByteSize)) return result;
  for (int i = 0; i < 81; ++i) {
    const int cell = kCellStride * i;
    result.regions[i] = static_cast<int32_t>(cellField(bytes, cell, kGroupOffset));
    if (cellField(bytes, cell, kGivenOffset) == 1) {
      result.clues[i] = static_cast<int32_t>(cellField(bytes, cell, kClueOffset));
    }
  }
  return result;
}

int distanceFromBytes(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return 81;
  // The spacing comes from the length: 4860 bytes give records of 60.
  const size_t stride = bytes.size() / 81;
  if (stride < 56) return 81;
  int open = 0;
  for (size_t i = 0; i < 81; ++i) {
    const size_t at = stride * i;
    if (readU32(bytes, at + kGivenOffset) == 0 && readU32(bytes, at + kPlayerDigitOffset) == 0)
      ++open;
  }
  return open;
}

namespace models {

bool isValidPuzzleState(std::span<const uint8_t> bytes) {
  if (bytes.size() != static_cast<size_t>(kByteSize)) return false;
  int groupSizes[9] = {};
  for (size_t i = 0; i < 81; ++i) {
    const size_t at = static_cast<size_t>(kCellStride) * i;
    const uint32_t group = readU32(bytes, at + kGroupOffset);
    // The range test must come first, as group indexes the array. With 81 cells and no group above
    // nine, every group ends with exactly nine.
    if (group > 8 || ++groupSizes[group] > 9) return false;
    if (readU32(bytes, at + kClueOffset) > 9 || readU32(bytes, at + kPlayerDigitOffset) > 9)
      return false;
    if ((readU32(bytes, at + kPencilMaskOffset) & ~kPencilMaskBits) != 0) return false;
  }
  return true;
}

}  // namespace models
