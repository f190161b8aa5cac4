#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "puzzle/core/puzzle_line.h"

namespace corpus {

using namespace puzzle;

// Every puzzle line of a file; other lines (blank, comments) are passed over.
inline std::vector<PuzzleLine> readPuzzleFile(const std::string &path) {
  std::vector<PuzzleLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    if (auto line = parsePuzzleLine(text)) lines.push_back(*line);
  }
  return lines;
}

}  // namespace corpus
