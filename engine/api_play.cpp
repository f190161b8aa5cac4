// Instances, the puzzle state bytes and the play calls.
#include <algorithm>

#include "engine_instance.h"
#include "play_rules.h"
#include "state_bytes.h"

using namespace puzzle;
using namespace engine;

using namespace engine;

extern "C" {

int32_t sudoku_puzzle_byte_size(void) { return SUDOKU_PUZZLE_BYTE_SIZE; }

SudokuEngine *sudoku_new(void) {
  // The result type is spelled out because nullptr alone would deduce std::nullptr_t. A failed
  // allocation or a throwing constructor comes back as null.
  return guarded<SudokuEngine *>(nullptr, [] { return new SudokuEngine(); });
}

// Deleting null does nothing, so a handle from a failed sudoku_new may be passed here.
void sudoku_free(SudokuEngine *h) { delete h; }

void sudoku_setup_loaded(SudokuEngine *h, int32_t mapType, int32_t adjType) {
  if (!h || !isMapTypeCode(mapType) || !isAdjTypeCode(adjType)) return;
  guarded([&] { setupLoaded(*h, mapType, adjType); });
}

void sudoku_get_puzzle_bytes(SudokuEngine *h, uint8_t *state) {
  if (h && state) guarded([&] { writeState(*h, state); });
}

void sudoku_set_puzzle_bytes(SudokuEngine *h, const uint8_t *state) {
  if (h && state) guarded([&] { readState(*h, state); });
}

void sudoku_get_cell(SudokuEngine *h, int32_t cell, SudokuCellNative *out) {
  if (!h || !out || !validCell(cell)) return;
  // In the record the mask is cut to bits 1..9, with bit d standing for digit d: notes 2 and 5
  // give 0x24. A given cell reports 0 as its player digit, and row and column come from the index,
  // so cell 40 is row 4, column 4.
  const EngineCell &c = h->cells[cell];
  *out = SudokuCellNative{c.solution,
                          c.isGiven() ? 1 : 0,
                          static_cast<int32_t>(c.pencilMask & 0x3FE),
                          static_cast<int32_t>(c.isGiven() ? 0 : c.value()),
                          c.candidatesShown ? 1 : 0,
                          0,
                          static_cast<int32_t>(c.group),
                          cell / 9,
                          cell % 9};
}

void sudoku_set_user_answer(SudokuEngine *h, int32_t cell, int32_t digit, int32_t,
                            int32_t assistant) {
  // Digit 0 passes the check besides 1..9. The unnamed parameter is accepted but has no effect.
  if (!h || !validCell(cell) || digit < 0 || digit > 9) return;
  guarded([&] { setUserAnswer(*h, cell, digit, assistant != 0); });
}

int32_t sudoku_toggle_small_mode(SudokuEngine *h, int32_t cell) {
  // A given cell is left alone and reports 0, the same answer as notes switched off.
  if (!h || !validCell(cell) || h->cells[cell].isGiven()) return 0;
  EngineCell &c = h->cells[cell];
  c.candidatesShown = c.candidatesShown ? 0 : 1;
  return c.candidatesShown;
}

void sudoku_toggle_elim_bit(SudokuEngine *h, int32_t cell, int32_t digit) {
  if (!h || !validCell(cell) || !validDigit(digit) || h->cells[cell].isGiven()) return;
  // XOR flips just the one note: the first call for digit 4 sets 0x10, the second clears it again.
  h->cells[cell].pencilMask ^= 1u << digit;
}

int32_t sudoku_get_state(SudokuEngine *h, int32_t *) {
  if (!h) return 0;
  return guarded<int32_t>(0, [&] { return boardVerdict(*h); });
}

void sudoku_maxed_digits(SudokuEngine *h, int32_t *out10) {
  if (!h || !out10) return;
  std::array<int, 10> placed{};
  // value() stays within 0..9, so it can index the array directly. Empty cells pile up in
  // placed[0], which is not reported.
  for (const EngineCell &c : h->cells) ++placed[c.value()];
  out10[0] = 0;
  // Digits count as placed whether they are right or wrong, so a digit can exceed nine; hence >=
  // rather than ==.
  for (int d = 1; d <= 9; ++d) out10[d] = placed[d] >= 9 ? 1 : 0;
}

int32_t sudoku_distance(SudokuEngine *h) {
  if (!h) return 0;
  // Looks at the raw fields, not value(): a cell is open only when it is no clue and its stored
  // player digit is exactly 0.
  return static_cast<int32_t>(
      std::count_if(h->cells.begin(), h->cells.end(),
                    [](const EngineCell &c) { return c.given == 0 && c.playerDigit == 0; }));
}

void sudoku_restart(SudokuEngine *h) {
  if (!h) return;
  // Clues, groups and the solution stay as they are, so the layout remains valid and nothing has
  // to be worked out again.
  for (EngineCell &c : h->cells) {
    if (c.isGiven()) continue;
    c.playerDigit = 0;
    c.pencilMask = 0;
    c.candidatesShown = 0;
  }
}

void sudoku_cancel(SudokuEngine *h) {
  // Touches only the atomic flag, so it can be called while another thread is searching on the
  // same instance. The instance must not be freed meanwhile.
  if (h) h->cancelRequested.store(true);
}

int32_t sudoku_are_neighbors(SudokuEngine *h, int32_t a, int32_t b) {
  if (!h || !validCell(a) || !validCell(b)) return 0;
  return sees(*h, a, b) ? 1 : 0;
}

int32_t sudoku_same_group_right(SudokuEngine *h, int32_t cell) {
  // The last column has no right neighbour. Without this test cell 8 would be compared with cell
  // 9, which starts the next row.
  if (!h || !validCell(cell) || cell % 9 == 8) return 0;
  return h->cells[cell].group == h->cells[cell + 1].group ? 1 : 0;
}

int32_t sudoku_same_group_below(SudokuEngine *h, int32_t cell) {
  // Cells 72..80 form the bottom row, where cell + 9 would run past the board.
  if (!h || !validCell(cell) || cell >= 72) return 0;
  return h->cells[cell].group == h->cells[cell + 9].group ? 1 : 0;
}

void sudoku_get_color_map(SudokuEngine *h, int32_t *out9) {
  if (h && out9) std::copy(h->colors.begin(), h->colors.end(), out9);
}

void sudoku_digit_assistant_all(SudokuEngine *h) {
  if (h) guarded([&] { fillAllCandidates(*h); });
}

void sudoku_digit_assistant_update(SudokuEngine *h) {
  if (h) showKeptCandidates(*h);
}

void sudoku_digit_assistant_hide(SudokuEngine *h) {
  if (h) hideCandidates(*h);
}

}  // extern "C"
