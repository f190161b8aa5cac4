/*
 * Classifies a puzzle in two stages: a bounded count of its solutions, then a grade if there is
 * exactly one. The result is filled in along the way, so a puzzle without a proven unique solution
 * returns early with its level and difficulty still at their defaults.
 */
#include "generation/puzzle_classifier.h"

#include "generation/board_houses.h"
#include "generation/difficulty_ladder.h"
#include "generation/puzzle_grader.h"
#include "puzzle/core/puzzle_types.h"
#include "puzzle/core/solution_counter.h"

namespace engine {

using namespace puzzle;

std::optional<Classification> classifyPuzzle(const int32_t *clues, const int32_t *groups,
                                             int32_t mapType, int32_t adjType, int64_t maxNodes) {
  if (!clues || !groups || !isMapTypeCode(mapType) || !isAdjTypeCode(adjType)) return std::nullopt;
  if (!hasNineGroupsOfNine(groups)) return std::nullopt;
  std::array<int, 81> clueDigits, groupMap;
  Grid clueGrid{};
  for (int cell = 0; cell < 81; ++cell) {
    if (clues[cell] < 0 || clues[cell] > 9) return std::nullopt;
    clueDigits[cell] = clues[cell];
    clueGrid[cell] = static_cast<int8_t>(clues[cell]);
    groupMap[cell] = groups[cell];
  }
  const bool isX = adjType == 1;
  Classification c;
  // These codes stand only when the grade is not reached; the grader's own codes replace them
  // later.
  for (int cell = 0; cell < 81; ++cell) {
    c.givenFlags[cell] = clues[cell] != 0;
    c.cellCodes[cell] = clues[cell] != 0 ? kGivenCode : 0;
  }
  c.method = "none";
  auto layout = HouseLayout::forBoard(groupMap, isX);
  if (!layout) return std::nullopt;
  CountLimits limits;
  limits.maxNodes = maxNodes;
  CountResult count = SolutionCounter(*layout).count(std::span<const int>(clueDigits), limits);
  c.hasSolution = count.solutions > 0;
  // One solution found proves existence even if the count was aborted, but uniqueness needs a
  // search that ran to its end.
  c.unique = count.solutions == 1 && !count.aborted;
  c.searchStopped = count.aborted;
  if (c.hasSolution) {
    for (int cell = 0; cell < 81; ++cell) c.solution[cell] = count.first[cell];
  }
  if (!c.unique) return c;
  // The grader checks its steps against this solution, so it can run only after uniqueness is
  // settled.
  Grid solution{};
  for (int cell = 0; cell < 81; ++cell) solution[cell] = count.first[cell];
  GradeResult grade = PuzzleGrader::shared().grade(clueGrid, toGroupMap(groups), isX, solution);
  c.solveLevel = grade.solveLevel;
  c.difficulty = difficultyOfLevel(grade.solveLevel);
  c.complete = true;
  c.cellCodes = grade.cellCodes;
  c.method = grade.usedTrial ? "bruteforce" : "logic";
  return c;
}

}  // namespace engine
