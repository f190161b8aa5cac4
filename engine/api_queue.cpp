// The packaged puzzle-queue archive.
#include "engine_instance.h"

extern "C" {

SudokuQueueArchive *sudoku_queue_load(const uint8_t *, size_t) { return nullptr; }
int32_t sudoku_queue_game_count(SudokuQueueArchive *) { return 0; }
int32_t sudoku_queue_get_game(SudokuQueueArchive *, int32_t, uint8_t *, int32_t *, int32_t *,
                              int32_t *, int32_t *) {
  return 0;
}
void sudoku_queue_free(SudokuQueueArchive *) {}

}  // extern "C"
