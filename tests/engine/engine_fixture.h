/*
 * Gives the engine tests an owner for one engine handle, which turns the C calls with their
 * out-buffers into plain values, along with a check of a full grid and the sample boards of the
 * four kinds.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sample_puzzles.h"
#include "puzzle/core/solution_counter.h"
#include "sudoku_engine.h"

namespace engine_fixture {

using namespace puzzle;

// One engine instance for a test, released at the end.
class Engine {
 public:
  Engine() : h_(sudoku_new()) {}
  // The delegated constructor has finished before load() runs, so the destructor frees the handle
  // even if load() throws.
  explicit Engine(const PuzzleLine &puzzle) : Engine() { load(puzzle); }
  // A copy would free the same handle a second time.
  Engine(const Engine &) = delete;
  Engine &operator=(const Engine &) = delete;
  ~Engine() { sudoku_free(h_); }

  SudokuEngine *h() const { return h_; }

  // Restores the bare state of the puzzle and names its board kind, as the app does.
  void load(const PuzzleLine &puzzle) {
    restore(fixtures::bareState(puzzle));
    sudoku_setup_loaded(h_, puzzle.irregular ? 1 : 0, puzzle.isX ? 1 : 0);
  }
  // The C call gets no length, so `bytes` must hold a full state of SUDOKU_PUZZLE_BYTE_SIZE bytes,
  // as bytes() returns it.
  void restore(const std::vector<uint8_t> &bytes) { sudoku_set_puzzle_bytes(h_, bytes.data()); }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(SUDOKU_PUZZLE_BYTE_SIZE, 0);
    sudoku_get_puzzle_bytes(h_, out.data());
    return out;
  }
  SudokuCellNative cell(int index) const {
    SudokuCellNative out{};
    sudoku_get_cell(h_, index, &out);
    return out;
  }
  std::vector<int> solution() const {
    std::vector<int> digits(81);
    for (int i = 0; i < 81; ++i) digits[i] = cell(i).solution;
    return digits;
  }
  int state() const {
    std::array<int32_t, 10> buffer{};
    return sudoku_get_state(h_, buffer.data());
  }
  // Fills every open cell with its solution digit.
  void solve() {
    for (int i = 0; i < 81; ++i) {
      if (!cell(i).given) sudoku_set_user_answer(h_, i, cell(i).solution, 0, 0);
    }
  }

 private:
  SudokuEngine *h_;
};

inline bool solvesBoard(const PuzzleLine &puzzle, const std::vector<int> &digits) {
  const auto layout = HouseLayout::forBoard(puzzle.groups, puzzle.isX);
  // A board without a layout counts as not solved, and the && keeps the empty layout from being
  // dereferenced.
  return layout && isCompleteSolution(*layout, digits);
}

inline const std::vector<std::string_view> &allBoardLines() {
  static const std::vector<std::string_view> lines = {
      fixtures::kSquareLine, fixtures::kIrregularLine, fixtures::kXLine, fixtures::kIrregularXLine};
  return lines;
}

}  // namespace engine_fixture
