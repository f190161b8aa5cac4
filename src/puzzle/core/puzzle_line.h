#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace puzzle {

// One puzzle as a text line: 81 clue characters ('.' or '0' for an open cell), then
// optionally a space and 81 group digits 0..8, then optionally a space and "x".
struct PuzzleLine {
  std::vector<int> clues;   // 81 digits, 0 for an open cell
  std::vector<int> groups;  // 81 group indices; the box map when the line has none
  bool irregular = false;
  bool isX = false;
};

std::optional<PuzzleLine> parsePuzzleLine(std::string_view line);
std::string formatPuzzleLine(const PuzzleLine &puzzle);

}  // namespace puzzle
