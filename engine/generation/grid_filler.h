#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "generation/board_houses.h"
#include "generation/random_source.h"

namespace engine {

using namespace puzzle;

using Grid = std::array<int8_t, 81>;

// Fills every open cell of `start` (0 = open) with a random valid completion: backtracking
// on the cell with fewest candidates, digits tried in random order. Gives up after
// `nodeLimit` placements or when `cancel` is set.
std::optional<Grid> fillGrid(const BoardHouses &houses, const Grid &start, RandomSource &rng,
                             int64_t nodeLimit, const std::atomic<bool> *cancel = nullptr);

// A random complete grid; restarts a search that runs too long.
std::optional<Grid> randomSolutionGrid(const BoardHouses &houses, RandomSource &rng,
                                       const std::atomic<bool> *cancel = nullptr,
                                       int attempts = 3000);

// True when the digits of `grid` (all 1..9) break no house of the board.
bool isValidSolution(const BoardHouses &houses, const Grid &grid);

}  // namespace engine
