#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "puzzle/core/solution_counter.h"
#include "region_detector.h"

// A printed puzzle has one solution and no digit twice in a house: a reading of its print that
// is no such puzzle has taken a mark wrongly or passed one over.
namespace grivelle::ocr {

// One cell's mark as the reader weighed it: the digit it shows (0 for a cell without a sure
// digit) and how far the evidence that it is print lies above the level from which it is taken,
// in log odds (below 0 the cell reads empty).
struct WeighedMark {
  int digit = 0;
  double margin = 0;
};
using WeighedMarks = std::array<WeighedMark, 81>;

// The houses the digits of a rectified grid keep: the regions its borders show (the boxes where
// they show none), and both diagonals where the grid marks them.
puzzle::HouseLayout housesOf(const cv::Mat &grid);

// The rows, columns and boxes of the square board.
const puzzle::HouseLayout &squareHouses();

// Whether the digits are a proper puzzle on the houses: none twice in a house, one solution
// (a count that runs long is taken for none). `nodes`, when given, gains the count's guesses.
bool isProperPuzzle(const CellValues &digits, const puzzle::SolutionCounter &counter,
                    int64_t *nodes = nullptr);

// The marks above their level, when they make a proper puzzle. Otherwise the proper puzzle
// reached by turning a few doubtful marks (taking one below its level or leaving one above it)
// whose margins sum least: those that clash, and the least sure of those whose margin is within
// `doubt` of the level. The marks above their level as they are when no such turn gives one.
CellValues properReading(const WeighedMarks &marks, const puzzle::HouseLayout &houses,
                         double doubt);

}  // namespace grivelle::ocr
