#pragma once

#include <array>

#include "generation/board_houses.h"

namespace engine {

using namespace puzzle;

using GroupColours = std::array<int, 9>;
inline constexpr int kGroupColourCount = 4;

// True when every colour is 0..3 and groups that share an edge have different colours.
bool coloursFit(const BoardHouses::GroupMap &groups, const GroupColours &colours);

// Colours for the groups: the alternating pattern on the box layout, else the first
// four-colouring found by backtracking over the groups in order.
GroupColours colourGroups(const BoardHouses::GroupMap &groups);

}  // namespace engine
