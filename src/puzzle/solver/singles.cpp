/*
 * Finds one cell that can be filled. The whole grid is searched for a cell with one candidate
 * before any unit is searched for a digit with one place.
 */
#include "puzzle/solver/singles.h"

#include "puzzle/solver/solver_bits.h"

namespace solver {

using solver::detail::_lowestDigit;
using solver::detail::_popcount;

namespace {

std::optional<Confirmation> _nakedSingle(const CandidateGrid &grid) {
  for (int cell = 0; cell < 81; ++cell) {
    if (!grid.isOpen(cell) || detail::_popcount(grid.mask(cell)) != 1) continue;
    const int digit = detail::_lowestDigit(grid.mask(cell));
    return Confirmation{cell, digit, "Naked Single", {{cell, digit}}, grid.unitsOf(cell)};
  }
  return std::nullopt;
}

std::optional<Confirmation> _hiddenSingle(const CandidateGrid &grid) {
  const auto &units = grid.units();
  for (int u = 0; u < static_cast<int>(units.size()); ++u) {
    int once = 0, twice = 0;
    for (int cell : units[u]) {
      if (!grid.isOpen(cell)) continue;
      // This must come before once is updated, or every digit would count as seen twice. Masks 6
      // and 2 give once 6 and twice 2, which leaves 4, so digit 2 is single.
      twice |= once & grid.mask(cell);
      once |= grid.mask(cell);
    }
    const int single = once & ~twice & CandidateGrid::kAllDigits;
    if (!single) continue;
    const int digit = detail::_lowestDigit(single);
    // The masks only tell which digit is single, so a second pass finds its cell.
    for (int cell : units[u]) {
      if (grid.isOpen(cell) && grid.has(cell, digit)) {
        return Confirmation{cell, digit, "Hidden Single", {{cell, digit}}, {u}};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Confirmation> detail::_findSingle(const CandidateGrid &grid) {
  if (auto naked = _nakedSingle(grid)) return naked;
  return _hiddenSingle(grid);
}

}  // namespace solver
