#pragma once

#include <cstdint>
#include <optional>

#include "generation/board_houses.h"
#include "generation/grid_filler.h"
#include "generation/group_colouring.h"

namespace engine {

using namespace puzzle;

// A puzzle whose clues agree with a complete solution of its board.
struct CheckedPuzzle {
  Grid clues{};
  Grid solution{};
  BoardHouses::GroupMap groups{};
  GroupColours colours{};
};

// Checks the caller's puzzle: nine groups of nine (the box layout on a square map), a
// solution that fits every house, clues that agree with it. Keeps the caller's colours
// when neighbouring groups differ, else colours the groups itself.
std::optional<CheckedPuzzle> checkPuzzle(int32_t mapType, int32_t adjType, const int32_t *clues,
                                         const int32_t *solution, const int32_t *groups,
                                         const int32_t *colours);

}  // namespace engine
