/*
 * Converts a SudokuEngine to and from a flat block of 81 cell records, and turns, mirrors and
 * relabels such a block in place. The engine's own fields share the records with the cell data:
 * colours sit in records 0..8 and a header in record 80. A checksum in that header decides whether
 * readState takes the stored settings and solution or derives them from the cells. Both writeState
 * and transformState therefore compute it last, from the finished bytes.
 */
#include "state_bytes.h"

#include <array>
#include <cstring>

#include "engine_instance.h"
#include "puzzle/core/board_geometry.h"
#include "sudoku_state_layout.h"

namespace engine {

using namespace puzzle;

namespace {

using namespace puzzle_state;

// Engine-owned offsets inside a cell record.
constexpr int kSolutionOffset = 4;
constexpr int kColourOffset = 8;  // cells 0..8: the colour of group = cell index
constexpr int kHeaderCell = 80;
constexpr int kFlagsOffset = 8;  // in the header cell, whose colour slot is free
constexpr uint32_t kNoUniqueSolution = 1;
constexpr int kMagicOffset = 12;
constexpr int kVersionOffset = 16;
constexpr int kMapOffset = 20;
constexpr int kAdjOffset = 24;
constexpr int kDifficultyOffset = 28;
constexpr int kChecksumOffset = 32;
constexpr uint32_t kMagic = 0x45565247;  // "GRVE"
constexpr uint32_t kVersion = 1;

// Built byte by byte, lowest first, so neither the host's byte order nor the alignment of the
// record matters. Widening to uint32_t before the shift keeps a top byte of 0x80 or more out of
// the sign bit of an int.
uint32_t readU32(const uint8_t *state, int cell, int offset) {
  const uint8_t *p = state + kCellStride * cell + offset;
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void writeU32(uint8_t *state, int cell, int offset, uint32_t value) {
  uint8_t *p = state + kCellStride * cell + offset;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// FNV-1a over the groups, givens, clues and solution digits of every cell and the flags.
uint32_t checksum(const uint8_t *state) {
  uint32_t hash = 2166136261u;
  auto mix = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (value >> (8 * i)) & 0xFF;
      hash *= 16777619u;
    }
  };
  for (int cell = 0; cell < 81; ++cell) {
    for (const int offset : {kGroupOffset, kGivenOffset, kClueOffset, kSolutionOffset}) {
      mix(readU32(state, cell, offset));
    }
  }
  mix(readU32(state, kHeaderCell, kFlagsOffset));
  // The adjacency type counts as well, since it is part of what the solution must fit. Map type,
  // difficulty, colours, player digits and pencil marks stay out, so a change to those bytes
  // leaves the checksum valid.
  mix(readU32(state, kHeaderCell, kAdjOffset));
  return hash;
}

bool headerIntact(const uint8_t *state) {
  return readU32(state, kHeaderCell, kMagicOffset) == kMagic &&
         readU32(state, kHeaderCell, kVersionOffset) == kVersion &&
         readU32(state, kHeaderCell, kChecksumOffset) == checksum(state);
}

bool isBoxMap(const std::array<int, 81> &groups) {
  for (int cell = 0; cell < 81; ++cell) {
    if (groups[cell] != squareGroupOf(cell)) return false;
  }
  return true;
}

void readCells(SudokuEngine &e, const uint8_t *state) {
  for (int i = 0; i < 81; ++i) {
    EngineCell &cell = e.cells[i];
    cell.group = readU32(state, i, kGroupOffset);
    cell.clue = readU32(state, i, kClueOffset);
    cell.given = readU32(state, i, kGivenOffset);
    cell.pencilMask = readU32(state, i, kPencilMaskOffset);
    cell.playerDigit = readU32(state, i, kPlayerDigitOffset);
    cell.candidatesShown = state[kCellStride * i + kCandidatesShownOffset];
    const uint32_t solution = readU32(state, i, kSolutionOffset);
    // A value above 9 becomes 0, which means no known solution for the cell.
    cell.solution = solution <= 9 ? static_cast<int32_t>(solution) : 0;
  }
}

// Source cell shown at (row, col) under each of the eight symmetries of the square.
int sourceCell(int symmetry, int row, int col) {
  // 1 flips top to bottom, 2 left to right, 3 is a half turn, 4 and 5 mirror in the two diagonals,
  // 6 turns clockwise and 7 counterclockwise. Under 6 the target (0, 1) reads 9 * (8 - 1) + 0 =
  // 63, the first cell of row 7.
  switch (symmetry) {
    case 1: return 9 * (8 - row) + col;
    case 2: return 9 * row + (8 - col);
    case 3: return 9 * (8 - row) + (8 - col);
    case 4: return 9 * col + row;
    case 5: return 9 * (8 - col) + (8 - row);
    case 6: return 9 * (8 - col) + row;
    case 7: return 9 * col + (8 - row);
    default: return 9 * row + col;
  }
}

// Bytes of a record that stay with the position rather than the cell: colours and header.
constexpr int kFixedBegin = 8;
// One past the checksum, the last header field: 32 + 4 bytes. A header field added beyond it would
// travel with the cells unless this grows too.
constexpr int kFixedEnd = 36;

uint32_t relabelDigit(uint32_t digit, const int32_t *permutation) {
  return digit >= 1 && digit <= 9 ? static_cast<uint32_t>(permutation[digit - 1]) : digit;
}

// Builds the new mask apart from the old one, so swapping two digits cannot move a bit twice. With
// 1 becoming 4, bit 0x2 turns into 0x10; bits outside kPencilMaskBits pass through.
uint32_t relabelMask(uint32_t mask, const int32_t *permutation) {
  uint32_t result = mask & ~kPencilMaskBits;
  for (int d = 1; d <= 9; ++d) {
    if (mask & (1u << d)) result |= 1u << permutation[d - 1];
  }
  return result;
}

bool isPermutation(const int32_t *permutation) {
  unsigned seen = 0;
  for (int i = 0; i < 9; ++i) {
    if (permutation[i] < 1 || permutation[i] > 9) return false;
    seen |= 1u << permutation[i];
  }
  // 0x3FE has bits 1..9 set. Nine values in range can fill them all just when none repeats.
  return seen == 0x3FE;
}

}  // namespace

// All arguments are checked before the first write, so a false return leaves the state untouched.
bool transformState(uint8_t *state, int32_t symmetry, const int32_t *permutation) {
  if (!state || !permutation || symmetry < 0 || symmetry > 7 || !isPermutation(permutation)) {
    return false;
  }
  // Records are overwritten in cell order while later cells may still need the old ones, so the
  // sources are read from a copy.
  std::array<uint8_t, kByteSize> source;
  std::memcpy(source.data(), state, kByteSize);
  const bool intact = headerIntact(source.data());
  for (int cell = 0; cell < 81; ++cell) {
    const int from = sourceCell(symmetry, cell / 9, cell % 9);
    uint8_t *target = state + kCellStride * cell;
    std::memcpy(target, source.data() + kCellStride * from, kCellStride);
    // The whole record came from the source cell; this puts back the colour and header bytes that
    // belong to the target position.
    std::memcpy(target + kFixedBegin, source.data() + kCellStride * cell + kFixedBegin,
                kFixedEnd - kFixedBegin);
    for (const int offset : {kClueOffset, kPlayerDigitOffset, kSolutionOffset}) {
      writeU32(state, cell, offset, relabelDigit(readU32(state, cell, offset), permutation));
    }
    writeU32(state, cell, kPencilMaskOffset,
             relabelMask(readU32(state, cell, kPencilMaskOffset), permutation));
  }
  // The hash depends on cell order and digits, so it has to be renewed after the move. A header
  // that was not intact before keeps its mismatch, and readState will still work the solution out
  // afresh.
  if (intact) writeU32(state, kHeaderCell, kChecksumOffset, checksum(state));
  return true;
}

void writeState(const SudokuEngine &e, uint8_t *state) {
  // Bytes that no field below writes end up zero, so equal engine states give equal blocks.
  std::memset(state, 0, kByteSize);
  for (int i = 0; i < 81; ++i) {
    const EngineCell &cell = e.cells[i];
    writeU32(state, i, kGroupOffset, cell.group);
    writeU32(state, i, kClueOffset, cell.clue);
    writeU32(state, i, kGivenOffset, cell.given);
    writeU32(state, i, kPencilMaskOffset, cell.pencilMask);
    writeU32(state, i, kPlayerDigitOffset, cell.playerDigit);
    state[kCellStride * i + kCandidatesShownOffset] = cell.candidatesShown;
    writeU32(state, i, kSolutionOffset, static_cast<uint32_t>(cell.solution));
  }
  for (int g = 0; g < 9; ++g) writeU32(state, g, kColourOffset, static_cast<uint32_t>(e.colors[g]));
  writeU32(state, kHeaderCell, kMagicOffset, kMagic);
  writeU32(state, kHeaderCell, kVersionOffset, kVersion);
  writeU32(state, kHeaderCell, kMapOffset, static_cast<uint32_t>(e.mapType));
  writeU32(state, kHeaderCell, kAdjOffset, static_cast<uint32_t>(e.adjType));
  writeU32(state, kHeaderCell, kDifficultyOffset, static_cast<uint32_t>(e.difficulty));
  writeU32(state, kHeaderCell, kFlagsOffset, e.noUniqueSolution ? kNoUniqueSolution : 0);
  // Last, because checksum reads the cells, flags and adjacency type back from the block.
  writeU32(state, kHeaderCell, kChecksumOffset, checksum(state));
}

void readState(SudokuEngine &e, const uint8_t *state) {
  readCells(e, state);
  const bool intact = headerIntact(state);
  // Needs the cells read above, as the group map is taken from the engine and not from the bytes.
  const std::array<int, 81> groups = groupMap(e);
  if (intact) {
    const auto map = static_cast<int32_t>(readU32(state, kHeaderCell, kMapOffset));
    const auto adj = static_cast<int32_t>(readU32(state, kHeaderCell, kAdjOffset));
    // An unknown map code falls back on the groups: 0 when they are the plain boxes, 1 otherwise.
    e.mapType = isMapTypeCode(map) ? map : (isBoxMap(groups) ? 0 : 1);
    e.adjType = isAdjTypeCode(adj) ? adj : 0;
    e.difficulty = static_cast<int32_t>(readU32(state, kHeaderCell, kDifficultyOffset));
    for (int g = 0; g < 9; ++g)
      e.colors[g] = static_cast<int32_t>(readU32(state, g, kColourOffset));
  } else {
    e.mapType = isBoxMap(groups) ? 0 : 1;
    e.adjType = 0;
    e.difficulty = -1;
    e.colors = groupColours(groups);
  }
  refreshLayout(e);
  if (!intact) {
    // Without an intact header the stored solution digits are not relied on, so the solution is
    // worked out on the layout just refreshed.
    recomputeSolution(e);
    return;
  }
  e.noUniqueSolution = (readU32(state, kHeaderCell, kFlagsOffset) & kNoUniqueSolution) != 0;
  settleSolution(e);
}

}  // namespace engine
