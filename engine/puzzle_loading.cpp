/*
 * Overwrites all 81 cells and the board settings from a checked puzzle, then refreshes the layout
 * once the groups and adjacency type are in place.
 */
#include "puzzle_loading.h"

namespace engine {

void loadPuzzle(SudokuEngine &h, const CheckedPuzzle &puzzle, int32_t mapType, int32_t adjType,
                int32_t difficulty) {
  for (int cell = 0; cell < 81; ++cell) {
    EngineCell &c = h.cells[cell];
    c = EngineCell{};
    c.group = puzzle.groups[cell];
    c.clue = puzzle.clues[cell];
    c.given = puzzle.clues[cell] != 0 ? 1 : 0;
    c.solution = puzzle.solution[cell];
  }
  h.colors = puzzle.colours;
  h.mapType = mapType;
  h.adjType = adjType;
  // -1 stands for an unknown difficulty, as in readState.
  h.difficulty = difficulty >= 0 && difficulty <= 9 ? difficulty : -1;
  refreshLayout(h);
}

}  // namespace engine
