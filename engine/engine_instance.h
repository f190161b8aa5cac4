#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "puzzle/core/puzzle_types.h"
#include "puzzle/core/solution_counter.h"
#include "sudoku_engine.h"

// One cell as the instance keeps it. The player-visible fields are kept exactly as the
// state bytes carry them, so a state written back is the state that was read.
struct EngineCell {
  uint32_t group = 0;
  uint32_t clue = 0;
  uint32_t given = 0;
  uint32_t pencilMask = 0;
  uint32_t playerDigit = 0;
  uint8_t candidatesShown = 0;
  int32_t solution = 0;  // 0 when the clues have no unique solution

  bool isGiven() const { return given == 1; }
  // The digit the cell shows as placed: its clue, or the player's digit; 0 when empty.
  int value() const {
    const uint32_t digit = isGiven() ? clue : playerDigit;
    return digit >= 1 && digit <= 9 ? static_cast<int>(digit) : 0;
  }
};

// What sudoku_new hands out. Small on purpose: many idle instances live at once.
struct SudokuEngine {
  std::array<EngineCell, 81> cells{};
  std::array<int32_t, 9> colors{};
  int32_t mapType = 0;
  int32_t adjType = 0;
  int32_t difficulty = -1;
  std::optional<puzzle::HouseLayout> layout;  // empty while the groups do not form nine of nine
  // The clues were searched on this layout and have no unique solution (or too costly a one).
  bool noUniqueSolution = false;
  // Set from any thread; polled by long searches on this instance.
  std::atomic<bool> cancelRequested{false};

  SudokuEngine();
  bool isX() const { return adjType == 1; }
  bool cancelled() const { return cancelRequested.load(std::memory_order_relaxed); }
};

namespace engine {

using namespace puzzle;

inline bool validCell(int32_t cell) { return cell >= 0 && cell < 81; }
inline bool validDigit(int32_t digit) { return digit >= 1 && digit <= 9; }

std::array<int, 81> groupMap(const SudokuEngine &e);
std::array<int, 81> clueDigits(const SudokuEngine &e);
// Rebuilds the house layout from the groups and the adjacency type; the solution has to be
// settled again afterwards.
void refreshLayout(SudokuEngine &e);
// Whether every cell's solution digit completes the board and agrees with the clues.
bool solutionFits(const SudokuEngine &e);
// Works the solution out from the clues again: 0 everywhere unless it is unique.
void recomputeSolution(SudokuEngine &e);
// Keeps a solution that fits, else works it out unless that was already found hopeless.
void settleSolution(SudokuEngine &e);
// Whether two different cells share a row, column, group or, on X boards, a diagonal.
bool sees(const SudokuEngine &e, int a, int b);
// Colours of the groups, or a plain pattern while the groups are not nine of nine.
std::array<int32_t, 9> groupColours(const std::array<int, 81> &groups);
// Digits 1..9 that no placed digit of a peer rules out, as a candidate mask.
uint32_t freeCandidates(const SudokuEngine &e, int cell);

// Runs body and turns any escaping exception into the failure value.
template <class R, class F>
R guarded(R failure, F &&body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

template <class F>
void guarded(F &&body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace engine

static_assert(sizeof(SudokuCellNative) == SUDOKU_CELL_RECORD_SIZE);
static_assert(sizeof(SudokuClassifyResultNative) == SUDOKU_CLASSIFY_RECORD_SIZE);
