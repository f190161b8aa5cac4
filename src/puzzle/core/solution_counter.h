#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "puzzle/core/board_geometry.h"

namespace puzzle {

// The houses of a board packed for the counter's search: cell sets, every cell's peers and
// house masks. Up to 32 houses of nine distinct cells each: the units of BoardGeometry on
// a board, or any list of houses.
class HouseLayout {
 public:
  static constexpr int kMaxHouses = 32;

  // Empty when a house does not hold nine distinct cells 0..80 or there are too many.
  static std::optional<HouseLayout> fromHouses(const std::vector<std::vector<int>> &houses);
  // The units of BoardGeometry for groupMap and isX, numbered alike; empty when the map
  // does not split the board into nine groups of nine cells.
  static std::optional<HouseLayout> forBoard(std::span<const int> groupMap, bool isX);

  int houseCount() const { return houseCount_; }
  CellBits house(int h) const { return houses_[h]; }
  CellBits peers(int cell) const { return peers_[cell]; }
  uint32_t housesOf(int cell) const { return housesOf_[cell]; }
  // Houses that hold the cell or one of its peers.
  uint32_t housesNear(int cell) const { return housesNear_[cell]; }
  bool sees(int a, int b) const { return (peers_[a] & cellBit(b)) != 0; }

  // Pairs of houses that share two or more cells, where locked candidates can occur.
  struct Overlap {
    CellBits shared, onlyA, onlyB;
  };
  const std::vector<Overlap> &overlaps() const { return *overlaps_; }

  // The houses of the square board in some order: its rows, columns and boxes, and both
  // diagonals when squareDiagonals(); nothing else.
  bool isSquare() const { return square_; }
  bool squareDiagonals() const { return squareDiagonals_; }

 private:
  HouseLayout() = default;
  // Empty when a house does not hold nine cells or there are too many.
  static std::optional<HouseLayout> fromHouseBits(std::span<const CellBits> houses);
  void recogniseSquare();

  int houseCount_ = 0;
  bool square_ = false, squareDiagonals_ = false;
  std::array<CellBits, kMaxHouses> houses_{};
  std::array<CellBits, 81> peers_{};
  std::array<uint32_t, 81> housesOf_{};
  std::array<uint32_t, 81> housesNear_{};
  // Shared, so that a counter copying its layout allocates nothing.
  std::shared_ptr<const std::vector<Overlap>> overlaps_;
};

struct CountLimits {
  int maxSolutions = 2;
  int64_t maxNodes = 0;  // 0: no bound
  const std::atomic<bool> *cancel = nullptr;
};

struct CountResult {
  int solutions = 0;     // up to maxSolutions
  bool aborted = false;  // stopped by the node bound or a cancel before the count was settled
  int64_t nodes = 0;     // guesses made
  std::array<int8_t, 81> first{};  // the first solution found, all 0 when none
};

// Whether a search must stop at its node bound or a cancel; marks the result aborted.
inline bool boundReached(const CountLimits &limits, CountResult &result) {
  if ((limits.maxNodes > 0 && result.nodes >= limits.maxNodes) ||
      ((result.nodes & 63) == 0 && limits.cancel &&
       limits.cancel->load(std::memory_order_relaxed))) {
    result.aborted = true;
    return true;
  }
  return false;
}

// Bit-board backtracking search that counts solutions up to a limit on any house layout.
// The square board, with or without diagonals, takes a faster search of its own.
class SolutionCounter {
 public:
  explicit SolutionCounter(const HouseLayout &layout) : layout_(layout) {}

  // clues: 81 digits, 0 for an open cell; a value outside 0..9 or a clash gives no solution.
  // limits.maxNodes bounds the guesses; past it the result is aborted and its count unsettled.
  CountResult count(std::span<const int> clues, const CountLimits &limits = {}) const;
  CountResult count(std::span<const int8_t> clues, const CountLimits &limits = {}) const;
  // The search for any layout, also on the square board: the fast one is checked against it.
  CountResult countByHouses(std::span<const int8_t> clues, const CountLimits &limits = {}) const;

  const HouseLayout &layout() const { return layout_; }

 private:
  HouseLayout layout_;
};

// Whether 81 digits fill the board so that each house holds every digit once.
bool isCompleteSolution(const HouseLayout &layout, std::span<const int> digits);

}  // namespace puzzle
