// Generation, harvest and building from clues.
#include "engine_instance.h"

extern "C" {

int32_t sudoku_generate(SudokuEngine *, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t sudoku_generate_harvest(SudokuEngine *, int32_t, int32_t, int32_t, int32_t, uint32_t) {
  return 0;
}
void sudoku_harvest_solution(int32_t *) {}
void sudoku_harvest_groupmap(int32_t *) {}
void sudoku_harvest_colormap(int32_t *) {}
int32_t sudoku_harvest_clues(int32_t, int32_t *) { return -1; }
int32_t sudoku_build_from_clues(SudokuEngine *, int32_t, int32_t, int32_t, const int32_t *,
                                const int32_t *, const int32_t *, const int32_t *) {
  return 0;
}

}  // extern "C"
