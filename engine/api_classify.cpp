// Classification on an instance or from bare clues.
#include "engine_instance.h"

extern "C" {

int32_t sudoku_classify_handle(SudokuEngine *, int32_t, int32_t, SudokuClassifyResultNative *) {
  return 0;
}
int32_t sudoku_classify_clues(const int32_t *, const int32_t *, int32_t, int32_t,
                              SudokuClassifyResultNative *) {
  return 0;
}

}  // extern "C"
