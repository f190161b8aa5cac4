#pragma once

#include <cstdint>
#include <span>

#include "puzzle/core/solution_counter.h"

namespace puzzle {

// The counter's search for the square board (rows, columns and three-by-three boxes, with
// or without both diagonals), on candidates kept per digit and band of three rows.
// Counts exactly what SolutionCounter's search on the same houses counts.
CountResult countSquareBoard(std::span<const int8_t> clues, bool withDiagonals,
                             const CountLimits &limits);

}  // namespace puzzle
