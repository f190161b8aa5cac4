#pragma once

#include <utility>

namespace engine {

// Difficulty codes 0..9 from solve levels 0..16, and back to the band of levels that a
// difficulty covers.
int difficultyOfLevel(int solveLevel);
std::pair<int, int> levelBand(int difficulty);

}  // namespace engine
