/*
 * Stores a board's cells as bits so that intersections, unions and differences take one operation
 * per word. Cells below 64 live in the low word and the rest in the high word, a split that every
 * member follows.
 */
#pragma once

#include <bit>
#include <cstdint>

namespace solver {

// A set of cells 0..80 as two machine words; iteration runs in ascending cell order.
struct CellSet {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;

  static CellSet of(int cell) {
    CellSet s;
    s.add(cell);
    return s;
  }

  // Cell 70 becomes bit 6 of hi. The cell must lie in 0..80, since nothing checks it and a
  // negative shift is undefined.
  void add(int cell) {
    if (cell < 64)
      lo |= std::uint64_t{1} << cell;
    else
      hi |= std::uint64_t{1} << (cell - 64);
  }
  void remove(int cell) {
    if (cell < 64)
      lo &= ~(std::uint64_t{1} << cell);
    else
      hi &= ~(std::uint64_t{1} << (cell - 64));
  }
  bool contains(int cell) const { return cell < 64 ? (lo >> cell) & 1 : (hi >> (cell - 64)) & 1; }
  bool empty() const { return (lo | hi) == 0; }
  int count() const { return std::popcount(lo) + std::popcount(hi); }
  // Gives the lowest cell, or -1 for an empty set.
  int first() const {
    if (lo) return std::countr_zero(lo);
    if (hi) return 64 + std::countr_zero(hi);
    return -1;
  }

  CellSet operator&(CellSet o) const { return {lo & o.lo, hi & o.hi}; }
  CellSet operator|(CellSet o) const { return {lo | o.lo, hi | o.hi}; }
  CellSet without(CellSet o) const { return {lo & ~o.lo, hi & ~o.hi}; }
  CellSet &operator&=(CellSet o) { return *this = *this & o; }
  CellSet &operator|=(CellSet o) { return *this = *this | o; }
  bool operator==(const CellSet &) const = default;

  // Calls f(cell) in ascending order while it returns true; false when stopped.
  template <class F>
  bool forEach(F &&f) const {
    // Clearing the lowest set bit moves to the next cell: 1100 in binary yields bit 2, becomes
    // 1000, then yields bit 3.
    for (std::uint64_t w = lo; w; w &= w - 1) {
      if (!f(std::countr_zero(w))) return false;
    }
    for (std::uint64_t w = hi; w; w &= w - 1) {
      if (!f(64 + std::countr_zero(w))) return false;
    }
    return true;
  }
};

}  // namespace solver
