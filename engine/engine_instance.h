#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "sudoku_engine.h"

// One cell as the instance keeps it: the player's fields plus the engine's solution.
struct EngineCell {
  int32_t group = 0;
  int32_t clue = 0;
  int32_t given = 0;
  uint32_t pencilMask = 0;
  int32_t playerDigit = 0;
  uint8_t candidatesShown = 0;
  int32_t solution = 0;
};

// What sudoku_new hands out. Small on purpose: many idle instances live at once.
struct SudokuEngine {
  std::array<EngineCell, 81> cells{};
  std::array<int32_t, 9> colors{};
  int32_t mapType = 0;
  int32_t adjType = 0;
  int32_t difficulty = -1;
  // Set from any thread; polled by long searches on this instance.
  std::atomic<bool> cancelRequested{false};

  SudokuEngine();
  bool isX() const { return adjType == 1; }
  bool cancelled() const { return cancelRequested.load(std::memory_order_relaxed); }
};

namespace engine {

inline bool validCell(int32_t cell) { return cell >= 0 && cell < 81; }
inline bool validDigit(int32_t digit) { return digit >= 1 && digit <= 9; }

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
