/*
 * Completes grids by randomised backtracking. start loads the given digits into a used-digit mask
 * for each house, and search then picks the narrowest choice, places a digit and calls itself
 * until no cell is open. Each placement draws on one shared budget, and running out of it or being
 * cancelled unwinds the whole search. randomSolutionGrid runs this repeatedly from an empty grid
 * with a small budget each time.
 */
#include "generation/grid_filler.h"

#include <bit>

namespace engine {

namespace {

class Filler {
 public:
  Filler(const BoardHouses &houses, RandomSource &rng, int64_t nodeLimit,
         const std::atomic<bool> *cancel)
      : houses_(houses), rng_(rng), nodesLeft_(nodeLimit), cancel_(cancel) {}

  // Must succeed before search is called. It fails on a digit outside 1..9 and on a digit repeated
  // within a house.
  bool start(const Grid &start) {
    grid_ = start;
    for (int cell = 0; cell < 81; ++cell) {
      int d = grid_[cell];
      if (d == 0) continue;
      if (d < 1 || d > 9) return false;
      // Digit d is kept as bit d - 1, so the masks use bits 0..8.
      uint16_t bit = static_cast<uint16_t>(1u << (d - 1));
      for (int i = 0; i < houses_.cellUnitCount[cell]; ++i) {
        uint16_t &used = used_[houses_.cellUnits[cell][i]];
        if (used & bit) return false;
        used |= bit;
      }
    }
    return true;
  }

  // Branches on the cell with fewest candidates or on the digit with fewest places in a
  // house, whichever is narrower.
  bool search() {
    std::array<uint16_t, 81> masks{};
    int best = -1, bestCount = 10;
    for (int cell = 0; cell < 81; ++cell) {
      if (grid_[cell] != 0) continue;
      masks[cell] = free(cell);
      int count = std::popcount(masks[cell]);
      if (count < bestCount) best = cell, bestCount = count;
    }
    // No open cell is left, so the grid is complete; every placement was checked against the masks
    // on the way.
    if (best < 0) return true;
    if (bestCount == 0) return false;
    int bestUnit = -1, bestDigit = 0, unitCount = 10;
    // A cell with a single candidate is already forced, so scanning the houses could not find
    // anything narrower.
    if (bestCount > 1) {
      for (int unit = 0; unit < houses_.unitCount && unitCount > 1; ++unit) {
        for (int d = 0; d < 9; ++d) {
          if (used_[unit] & (1u << d)) continue;
          int places = 0;
          for (int8_t cell : houses_.unitCells[unit]) places += (masks[cell] >> d) & 1;
          // A digit that this house still needs but that fits nowhere makes the position hopeless,
          // even though each open cell has candidates.
          if (places == 0) return false;
          if (places < unitCount) bestUnit = unit, bestDigit = d, unitCount = places;
        }
      }
    }
    // A tie goes to the cell. If the best cell has three candidates and some digit has two places
    // in a house, the house is used.
    if (bestUnit >= 0 && unitCount < bestCount) return branchOnPlaces(bestUnit, bestDigit, masks);
    return branchOnDigits(best, masks[best]);
  }

  bool branchOnDigits(int cell, uint16_t mask) {
    int digits[9], n = 0;
    for (int d = 0; d < 9; ++d) {
      if (mask & (1u << d)) digits[n++] = d;
    }
    // Shuffling the candidates gives different grids from the same start.
    for (int i = n - 1; i > 0; --i) std::swap(digits[i], digits[rng_.below(i + 1)]);
    for (int i = 0; i < n; ++i) {
      // Here nothing was placed, so there is nothing to undo.
      if (!tryPlace(cell, digits[i])) return false;
      if (search()) return true;
      // Undone before the budget is looked at, so the masks match the grid again on every failing
      // way out.
      place(cell, digits[i], false);
      // A negative budget tells giving up from an ordinary dead end; without this test the
      // remaining digits would still be tried.
      if (nodesLeft_ < 0) return false;
    }
    return false;
  }

  // The same scheme with the digit fixed and the cell varying. The masks stay valid throughout the
  // loop because each failed try is undone before the next.
  bool branchOnPlaces(int unit, int digit, const std::array<uint16_t, 81> &masks) {
    int cells[9], n = 0;
    for (int8_t cell : houses_.unitCells[unit]) {
      if ((masks[cell] >> digit) & 1) cells[n++] = cell;
    }
    for (int i = n - 1; i > 0; --i) std::swap(cells[i], cells[rng_.below(i + 1)]);
    for (int i = 0; i < n; ++i) {
      if (!tryPlace(cells[i], digit)) return false;
      if (search()) return true;
      place(cells[i], digit, false);
      if (nodesLeft_ < 0) return false;
    }
    return false;
  }

  // Counts a node and places the digit; false when the budget is spent or cancelled.
  bool tryPlace(int cell, int bitIndex) {
    if (--nodesLeft_ < 0) return false;
    // The flag is polled only when the low ten bits of the budget are zero, once in 1024
    // placements. Setting the budget to -1 makes the callers stop as if it were spent.
    if ((nodesLeft_ & 1023) == 0 && cancel_ && cancel_->load(std::memory_order_relaxed)) {
      nodesLeft_ = -1;
      return false;
    }
    place(cell, bitIndex, true);
    return true;
  }

  const Grid &grid() const { return grid_; }

 private:
  uint16_t free(int cell) const {
    uint16_t used = 0;
    for (int i = 0; i < houses_.cellUnitCount[cell]; ++i) used |= used_[houses_.cellUnits[cell][i]];
    // Bits used in any house of the cell drop out. With digits 1 and 3 used, 0x005 leaves 0x1FA.
    return static_cast<uint16_t>(~used & 0x1FF);
  }

  void place(int cell, int bitIndex, bool on) {
    uint16_t bit = static_cast<uint16_t>(1u << bitIndex);
    // XOR both sets and clears the bit, so placing and removing must alternate for a cell and
    // digit. Removing a digit that was not placed would mark it as used.
    for (int i = 0; i < houses_.cellUnitCount[cell]; ++i) used_[houses_.cellUnits[cell][i]] ^= bit;
    grid_[cell] = static_cast<int8_t>(on ? bitIndex + 1 : 0);
  }

  const BoardHouses &houses_;
  RandomSource &rng_;
  int64_t nodesLeft_;
  const std::atomic<bool> *cancel_;
  Grid grid_{};
  // Room for 27 rows, columns and groups plus the two diagonals of X boards.
  std::array<uint16_t, 29> used_{};
};

}  // namespace

std::optional<Grid> fillGrid(const BoardHouses &houses, const Grid &start, RandomSource &rng,
                             int64_t nodeLimit, const std::atomic<bool> *cancel) {
  Filler filler(houses, rng, nodeLimit, cancel);
  if (!filler.start(start) || !filler.search()) return std::nullopt;
  return filler.grid();
}

std::optional<Grid> randomSolutionGrid(const BoardHouses &houses, RandomSource &rng,
                                       const std::atomic<bool> *cancel, int attempts) {
  // Searches for a random grid have a heavy tail: many short tries beat one long one.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
    // A budget of 600 placements is often spent before the flag is polled inside the search, so
    // the check between attempts matters. The default 3000 attempts allow at most 1.8 million
    // placements.
    if (auto grid = fillGrid(houses, Grid{}, rng, 600, cancel)) return grid;
  }
  return std::nullopt;
}

bool isValidSolution(const BoardHouses &houses, const Grid &grid) {
  for (int unit = 0; unit < houses.unitCount; ++unit) {
    uint16_t seen = 0;
    for (int8_t cell : houses.unitCells[unit]) {
      int d = grid[cell];
      // Nine cells with nine different digits in 1..9 must hold each digit once, so no separate
      // completeness test is needed.
      if (d < 1 || d > 9 || (seen & (1u << d))) return false;
      seen |= static_cast<uint16_t>(1u << d);
    }
  }
  return true;
}

}  // namespace engine
