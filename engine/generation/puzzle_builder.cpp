/*
 * Turns raw caller arrays into a CheckedPuzzle, or gives nothing at the first check that fails.
 * Codes, pointers and group sizes are tested before the cells are read, and each cell's range
 * before its value is narrowed to int8_t. The houses are tested last, on the finished solution.
 */
#include "generation/puzzle_builder.h"

#include "puzzle/core/puzzle_types.h"

namespace engine {

using namespace puzzle;

std::optional<CheckedPuzzle> checkPuzzle(int32_t mapType, int32_t adjType, const int32_t *clues,
                                         const int32_t *solution, const int32_t *groups,
                                         const int32_t *colours) {
  if (!isMapTypeCode(mapType) || !isAdjTypeCode(adjType)) return std::nullopt;
  if (!clues || !solution || !groups || !hasNineGroupsOfNine(groups)) return std::nullopt;
  CheckedPuzzle puzzle;
  puzzle.groups = toGroupMap(groups);
  if (mapType == 0 && puzzle.groups != boxGroupMap()) return std::nullopt;
  for (int cell = 0; cell < 81; ++cell) {
    if (solution[cell] < 1 || solution[cell] > 9) return std::nullopt;
    // A zero clue is an open cell. Any other must equal a solution digit already known to be 1 to
    // 9.
    if (clues[cell] != 0 && clues[cell] != solution[cell]) return std::nullopt;
    puzzle.solution[cell] = static_cast<int8_t>(solution[cell]);
    puzzle.clues[cell] = static_cast<int8_t>(clues[cell]);
  }
  if (!isValidSolution(BoardHouses(puzzle.groups, adjType == 1), puzzle.solution))
    return std::nullopt;
  GroupColours given{};
  if (colours) {
    for (int g = 0; g < 9; ++g) given[g] = colours[g];
  }
  puzzle.colours =
      colours && coloursFit(puzzle.groups, given) ? given : colourGroups(puzzle.groups);
  return puzzle;
}

}  // namespace engine
