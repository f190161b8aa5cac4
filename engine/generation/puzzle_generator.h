#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "generation/board_houses.h"
#include "generation/grid_filler.h"
#include "generation/group_colouring.h"
#include "generation/random_source.h"

namespace engine {

using namespace puzzle;

struct GenerationLimits {
  const std::atomic<bool> *cancel = nullptr;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  int64_t checkNodes = 200000;  // search bound of one uniqueness check
};

struct GeneratedPuzzle {
  Grid clues{};
  Grid solution{};
  BoardHouses::GroupMap groups{};
  GroupColours colours{};
  int solveLevel = 0;
};

// One puzzle of the difficulty (code 0..9) on a fresh random board: a unique solution,
// graded into the difficulty's band. With `symmetric` the clues keep a half-turn pattern.
// Nothing when cancelled, past the deadline, or for a bad code.
std::optional<GeneratedPuzzle> generatePuzzle(int mapType, int adjType, int difficulty,
                                              bool symmetric, RandomSource &rng,
                                              const GenerationLimits &limits);

// Puzzles of as many difficulties as one solution grid gives, at most one of each.
struct Harvest {
  Grid solution{};
  BoardHouses::GroupMap groups{};
  GroupColours colours{};
  std::array<std::optional<Grid>, 10> clues;

  int mask() const;
};

// Removes clues from one random grid, filing each graded puzzle under its difficulty,
// then reshapes the last puzzle to reach more. `removalAttempts` bounds the uniqueness
// checks. The same seed gives the same harvest.
std::optional<Harvest> harvestPuzzles(int mapType, int adjType, int64_t checkNodes,
                                      int removalAttempts, uint32_t seed,
                                      const std::atomic<bool> *cancel = nullptr);

}  // namespace engine
