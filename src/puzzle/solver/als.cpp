/*
 * Finds eliminations from pairs of almost locked sets. The sets are listed once per search with
 * their per-digit cell sets worked out in advance, so that testing a pair takes only a few bit
 * operations. Ordered pairs of disjoint sets are then tested, and a false from the sink travels
 * back through the nested loops to end the search.
 */
#include "puzzle/solver/als.h"

#include "puzzle/solver/solver_bits.h"

namespace solver {

using solver::forEachDigit;
using solver::detail::_combos;
using solver::detail::_popcount;
using solver::detail::Als;

namespace {

Als _makeAls(const CandidateGrid &grid, std::span<const int> cells, int mask) {
  Als als;
  als.cells.assign(cells.begin(), cells.end());
  als.mask = mask;
  for (int c : cells) als.cellSet.add(c);
  forEachDigit(mask, [&](int d) {
    // Starts as all 81 cells, 64 bits in lo and 17 in hi, and is narrowed by the peers of each
    // cell holding d.
    CellSet seen{~std::uint64_t{0}, (std::uint64_t{1} << 17) - 1};
    for (int c : cells) {
      if (!grid.has(c, d)) continue;
      als.cellsWith[d].add(c);
      seen &= grid.peerSet(c);
    }
    als.seenByAll[d] = seen;
    return true;
  });
  return als;
}

}  // namespace

std::vector<Als> detail::_almostLockedSets(const CandidateGrid &grid) {
  std::vector<Als> list;
  for (const std::vector<int> &unit : grid.units()) {
    std::vector<int> open;
    for (int cell : unit) {
      if (grid.isOpen(cell)) open.push_back(cell);
    }
    for (int k = 1; k <= 3 && k < static_cast<int>(open.size()); ++k) {
      detail::_combos<int>(open, k, [&](std::span<const int> combo) {
        int mask = 0;
        for (int c : combo) mask |= grid.mask(c);
        // Cells with candidates {1,2} and {2,3} have the union {1,2,3}, three digits for k = 2, so
        // they qualify.
        if (detail::_popcount(mask) == k + 1) list.push_back(_makeAls(grid, combo, mask));
        return true;
      });
    }
  }
  return list;
}

namespace {

// Only one of the sets can hold x, so the other loses it and is left with as many digits as cells.
// That set must then place z, so a cell seeing the z-cells of both cannot be z.
bool _pair(const Als &a, const Als &b, const std::array<CellSet, 10> &openWith,
           const EliminationSink &sink) {
  const int common = a.mask & b.mask;
  const CellSet both = a.cellSet | b.cellSet;
  return forEachDigit(common, [&](int x) {
    // x is restricted when every x-cell of one set sees every x-cell of the other.
    if ((b.cellsWith[x] & a.seenByAll[x]) != b.cellsWith[x]) return true;
    return forEachDigit(common & ~(1 << x), [&](int z) {
      const CellSet targets = (openWith[z] & a.seenByAll[z] & b.seenByAll[z]).without(both);
      if (targets.empty()) return true;
      std::vector<Literal> pattern;
      a.cellsWith[z].forEach([&](int c) { return pattern.push_back({c, z}), true; });
      b.cellsWith[z].forEach([&](int c) { return pattern.push_back({c, z}), true; });
      auto why = makeJustification("Almost Locked Set", std::move(pattern));
      return targets.forEach([&](int t) { return sink({t, z, why}); });
    });
  });
}

}  // namespace

bool AlsXz::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  const std::vector<Als> list = detail::_almostLockedSets(grid);
  std::array<CellSet, 10> openWith{};
  for (int d = 1; d <= 9; ++d) openWith[d] = grid.cellsWith(d);
  for (size_t i = 0; i < list.size(); ++i) {
    for (size_t j = 0; j < list.size(); ++j) {
      if (i == j) continue;
      const Als &a = list[i], &b = list[j];
      // Two common digits are the minimum, one to serve as x and another as z.
      if (!(a.cellSet & b.cellSet).empty() || detail::_popcount(a.mask & b.mask) < 2) continue;
      if (!_pair(a, b, openWith, sink)) return false;
    }
  }
  return true;
}

}  // namespace solver
