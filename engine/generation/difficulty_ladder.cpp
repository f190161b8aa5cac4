#include "generation/difficulty_ladder.h"

namespace engine {

namespace {

// Lowest solve level of each difficulty; a difficulty reaches up to the next one's start.
constexpr int kFirstLevel[10] = {0, 1, 2, 3, 5, 7, 9, 11, 13, 15};

}  // namespace

int difficultyOfLevel(int solveLevel) {
  int difficulty = 0;
  for (int d = 0; d < 10; ++d) {
    if (solveLevel >= kFirstLevel[d]) difficulty = d;
  }
  return difficulty;
}

std::pair<int, int> levelBand(int difficulty) {
  if (difficulty < 0 || difficulty > 9) return {-1, -1};
  return {kFirstLevel[difficulty], difficulty == 9 ? 16 : kFirstLevel[difficulty + 1] - 1};
}

}  // namespace engine
