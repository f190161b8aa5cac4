// Generation, harvest and building from clues.
#include "engine_instance.h"
#include "generation/puzzle_builder.h"
#include "puzzle_loading.h"

extern "C" {

int32_t sudoku_generate(SudokuEngine *, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t sudoku_generate_harvest(SudokuEngine *, int32_t, int32_t, int32_t, int32_t, uint32_t) {
  return 0;
}
void sudoku_harvest_solution(int32_t *) {}
void sudoku_harvest_groupmap(int32_t *) {}
void sudoku_harvest_colormap(int32_t *) {}
int32_t sudoku_harvest_clues(int32_t, int32_t *) { return -1; }
int32_t sudoku_build_from_clues(SudokuEngine *h, int32_t mapType, int32_t adjType, int32_t difficulty,
                                const int32_t *clues81, const int32_t *solution81, const int32_t *groups81,
                                const int32_t *colors9) {
  return engine::guarded<int32_t>(0, [&]() -> int32_t {
    if (!h) return 0;
    auto puzzle = checkPuzzle(mapType, adjType, clues81, solution81, groups81, colors9);
    if (!puzzle) return 0;
    engine::loadPuzzle(*h, *puzzle, mapType, adjType, difficulty);
    return 1;
  });
}

}  // extern "C"
