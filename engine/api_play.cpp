// Instances, the puzzle state bytes and the play calls.
#include "engine_instance.h"

extern "C" {

int32_t sudoku_puzzle_byte_size(void) { return SUDOKU_PUZZLE_BYTE_SIZE; }

SudokuEngine *sudoku_new(void) {
  return engine::guarded<SudokuEngine *>(nullptr, [] { return new SudokuEngine(); });
}

void sudoku_free(SudokuEngine *h) { delete h; }

void sudoku_setup_loaded(SudokuEngine *, int32_t, int32_t) {}
void sudoku_get_puzzle_bytes(SudokuEngine *, uint8_t *) {}
void sudoku_set_puzzle_bytes(SudokuEngine *, const uint8_t *) {}
void sudoku_get_cell(SudokuEngine *, int32_t, SudokuCellNative *) {}
void sudoku_set_user_answer(SudokuEngine *, int32_t, int32_t, int32_t, int32_t) {}
int32_t sudoku_toggle_small_mode(SudokuEngine *, int32_t) { return 0; }
void sudoku_toggle_elim_bit(SudokuEngine *, int32_t, int32_t) {}
int32_t sudoku_get_state(SudokuEngine *, int32_t *) { return 0; }
void sudoku_maxed_digits(SudokuEngine *, int32_t *) {}
int32_t sudoku_distance(SudokuEngine *) { return 0; }
void sudoku_restart(SudokuEngine *) {}

void sudoku_cancel(SudokuEngine *h) {
  if (h) h->cancelRequested.store(true);
}

int32_t sudoku_are_neighbors(SudokuEngine *, int32_t, int32_t) { return 0; }
int32_t sudoku_same_group_right(SudokuEngine *, int32_t) { return 0; }
int32_t sudoku_same_group_below(SudokuEngine *, int32_t) { return 0; }
void sudoku_get_color_map(SudokuEngine *, int32_t *) {}
void sudoku_digit_assistant_all(SudokuEngine *) {}
void sudoku_digit_assistant_update(SudokuEngine *) {}
void sudoku_digit_assistant_hide(SudokuEngine *) {}

}  // extern "C"
