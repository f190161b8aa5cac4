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
  bool complete = false;  // the grader filled the grid, by logic or by trial
  std::array<int, 81> cellCodes{};
  std::array<int, 81> solution{};  // the first solution found, zeros without one
  std::array<int, 81> givenFlags{};
  std::string method;  // "logic", "bruteforce", or "none" without a unique solution
};

// Nothing for malformed input: a null buffer, a clue outside 0..9, groups that are not
// nine groups of nine, or an unknown map or adjacency code. Clashing clues are no solution.
std::optional<Classification> classifyPuzzle(const int32_t *clues, const int32_t *groups,
                                             int32_t mapType, int32_t adjType);

}  // namespace engine
