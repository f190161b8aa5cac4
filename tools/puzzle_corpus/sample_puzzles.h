#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "models/puzzle_state.h"
#include "puzzle/core/puzzle_line.h"

// Minimal puzzles with one solution each, in the puzzle line format.
namespace fixtures {

using namespace puzzle;

inline constexpr std::string_view kSquareLine =
    ".................1.....2.3......3.2...1.4......5....6..3......4.7..8...962...7...";
inline constexpr std::string_view kIrregularLine =
    "4....2.....8..1...........7...94.7.....1..8...5...3.........9...2......654....... "
    "004422211004421111300422211300445221330445577333355557888356577866666667888886777";
inline constexpr std::string_view kXLine =
    "......1.8...7............5.81.2.3....9......5.4.........7..4..29..6......2....3.. x";
inline constexpr std::string_view kIrregularXLine =
    "..3..........15..............9................4..............8..........7...6.... "
    "001111111000014441003344222033442222333442525366777555366678555667778885667788888 x";

inline PuzzleLine line(std::string_view text) { return *parsePuzzleLine(text); }

// A state as the app writes one from clues alone: groups, clues and given flags, and
// nothing in the engine's own bytes.
inline std::vector<uint8_t> bareState(const PuzzleLine &puzzle) {
  using namespace puzzle_state;
  std::vector<uint8_t> bytes(kByteSize, 0);
  for (int cell = 0; cell < 81; ++cell) {
    const int at = cell * kCellStride;
    setCellField(bytes, at, kGroupOffset, static_cast<uint32_t>(puzzle.groups[cell]));
    if (puzzle.clues[cell]) {
      setCellField(bytes, at, kClueOffset, static_cast<uint32_t>(puzzle.clues[cell]));
      setCellField(bytes, at, kGivenOffset, 1);
    }
  }
  return bytes;
}

}  // namespace fixtures
