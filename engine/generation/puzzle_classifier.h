#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// The verdict on a puzzle: existence and uniqueness by search, then the grade.
struct Classification {
  int difficulty = -1;  // -1 without a unique solution
  int solveLevel = 0;
  bool hasSolution = false;
  bool unique = false;
  bool complete = false;       // the grader filled the grid, by logic or by trial
  bool searchStopped = false;  // the solution count reached its node bound unsettled
  std::array<int, 81> cellCodes{};
  std::array<int, 81> solution{};  // the first solution found, zeros without one
  std::array<int, 81> givenFlags{};
  std::string method;  // "logic", "bruteforce", or "none" without a unique solution
};

// Guesses the solution count of a classification may make. The generator settles every
// puzzle it makes within its own check bound of 200,000, and the hardest puzzles known take
// the count tens of thousands at most; past this bound the clues come from no real puzzle,
// and the count stops within a fifth of a second on one core. The fuzz build, ten times
// slower under its sanitizers, scales it down to keep that time.
#ifndef GRIVELLE_CLASSIFY_NODE_BOUND
#define GRIVELLE_CLASSIFY_NODE_BOUND 500000
#endif
inline constexpr int64_t kClassifyNodeBound = GRIVELLE_CLASSIFY_NODE_BOUND;

// Nothing for malformed input: a null buffer, a clue outside 0..9, groups that are not
// nine groups of nine, or an unknown map or adjacency code. Clashing clues are no solution.
// A count that reaches `maxNodes` guesses (0: no bound) gives no unique solution, with
// searchStopped set.
std::optional<Classification> classifyPuzzle(const int32_t *clues, const int32_t *groups,
                                             int32_t mapType, int32_t adjType,
                                             int64_t maxNodes = kClassifyNodeBound);

}  // namespace engine
