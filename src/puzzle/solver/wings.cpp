/*
 * Searches for three wing patterns, all built on cells with two candidates. Each search shows that
 * a digit must stand in one of the pattern's cells, intersects the peers of those cells, and
 * passes the result to _clearFrom, which reports the digit wherever it is still held. The same
 * elimination can be reported more than once when several patterns prove it. A false from the sink
 * ends the search at every level.
 */
#include "puzzle/solver/wings.h"

#include <algorithm>

#include "puzzle/solver/solver_bits.h"

namespace solver {

using solver::detail::_popcount;

std::vector<int> cellsWithCandidateCount(const CandidateGrid &grid, int count) {
  std::vector<int> cells;
  for (int cell = 0; cell < 81; ++cell) {
    if (grid.isOpen(cell) && detail::_popcount(grid.mask(cell)) == count) cells.push_back(cell);
  }
  return cells;
}

namespace {

int _bits(int a, int b) { return (1 << a) | (1 << b); }

// The bivalue cells other than the pivot with exactly this mask that see the pivot.
std::vector<int> _wingsOf(const CandidateGrid &grid, const std::vector<int> &bivalue, int pivot,
                          int mask) {
  std::vector<int> wings;
  for (int cell : bivalue) {
    // The mask must match exactly, so a cell that merely shares a digit with the pivot is no wing.
    if (cell != pivot && grid.mask(cell) == mask && grid.sees(cell, pivot)) wings.push_back(cell);
  }
  return wings;
}

// Yields z from every open cell in targets that holds it, with one shared justification.
bool _clearFrom(const CandidateGrid &grid, CellSet targets, int z, const EliminationSink &sink,
                const char *title, const std::vector<int> &patternCells,
                std::vector<int> baseUnits = {}) {
  targets &= grid.cellsWith(z);
  // Nothing to clear is not a stop: true lets the search go on, and no justification is built.
  if (targets.empty()) return true;
  std::vector<Literal> pattern;
  for (int c : patternCells) pattern.push_back({c, z});
  auto why = makeJustification(title, std::move(pattern), std::nullopt, std::move(baseUnits));
  return targets.forEach([&](int cell) { return sink({cell, z, why}); });
}

}  // namespace

bool XYWing::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  const std::vector<int> bivalue = cellsWithCandidateCount(grid, 2);
  for (int pivot : bivalue) {
    // The cell has two candidates, so both entries exist, the lower digit first.
    const std::vector<int> xy = solver::detail::_digits(grid.mask(pivot));
    const int x = xy[0], y = xy[1];
    for (int z = 1; z <= 9; ++z) {
      if (z == x || z == y) continue;
      const std::vector<int> xWings = _wingsOf(grid, bivalue, pivot, _bits(x, z));
      if (xWings.empty()) continue;
      const std::vector<int> yWings = _wingsOf(grid, bivalue, pivot, _bits(y, z));
      for (int a : xWings) {
        for (int b : yWings) {
          // If the pivot is x, wing a must be z; if it is y, wing b must be z. With pivot {1,2}
          // and wings {1,3} and {2,3}, one wing is 3 either way, so a cell that sees both cannot
          // be 3.
          CellSet targets = grid.peerSet(a) & grid.peerSet(b);
          targets.remove(pivot);
          if (!_clearFrom(grid, targets, z, sink, "XY-Wing", {a, b})) return false;
        }
      }
    }
  }
  return true;
}

bool XYZWing::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  const std::vector<int> bivalue = cellsWithCandidateCount(grid, 2);
  for (int pivot : cellsWithCandidateCount(grid, 3)) {
    const std::vector<int> a = solver::detail::_digits(grid.mask(pivot));
    for (int j = 0; j < 3; ++j) {
      // Each of the pivot's digits takes a turn as the one to clear. For {1,2,3} the turns (z, x,
      // y) are (1,2,3), (2,3,1) and (3,1,2).
      const int z = a[j], x = a[(j + 1) % 3], y = a[(j + 2) % 3];
      const std::vector<int> first = _wingsOf(grid, bivalue, pivot, _bits(x, z));
      if (first.empty()) continue;
      const std::vector<int> second = _wingsOf(grid, bivalue, pivot, _bits(z, y));
      for (int w1 : first) {
        for (int w2 : second) {
          if (w1 == w2) continue;
          // The pivot holds z here and may be the cell that takes it, so a target must see the
          // pivot as well as both wings.
          CellSet targets = grid.peerSet(pivot) & grid.peerSet(w1) & grid.peerSet(w2);
          if (!_clearFrom(grid, targets, z, sink, "XYZ-Wing", {pivot, w1, w2})) return false;
        }
      }
    }
  }
  return true;
}

namespace {

// Whether the strong link e-u joins c's side to d's side.
bool _crosses(const CandidateGrid &g, int c, int d, int e, int u) {
  // Each end must see one cell and not the other, in either pairing; an end that sees both is
  // refused.
  return (g.sees(e, c) && g.sees(u, d) && !g.sees(e, d) && !g.sees(u, c)) ||
         (g.sees(e, d) && g.sees(u, c) && !g.sees(e, c) && !g.sees(u, d));
}

bool _wWingPair(const CandidateGrid &grid, int c, int d, const EliminationSink &sink) {
  const std::vector<int> pq = solver::detail::_digits(grid.mask(c));
  // The higher digit links first: for {3,7}, x = 7 clears 3, then x = 3 clears 7.
  for (int x : {pq[1], pq[0]}) {
    const int w = x == pq[1] ? pq[0] : pq[1];
    for (int m = 0; m < grid.unitCount(); ++m) {
      int e = -1, u = -1, count = 0;
      for (int cell : grid.units()[m]) {
        // The pair's own cells do not count as places of x.
        if (cell == c || cell == d || !grid.isOpen(cell) || !grid.has(cell, x)) continue;
        if (++count == 1)
          e = cell;
        else if (count == 2)
          u = cell;
        else
          break;
      }
      // One of the two ends must be x. The cell of the pair that it sees then loses x and becomes
      // w, so w stands in c or d whichever end it is.
      if (count != 2 || !_crosses(grid, c, d, e, u)) continue;
      const CellSet targets = grid.peerSet(c) & grid.peerSet(d);
      // The search goes on after a hit, so each further linking unit reports the same targets
      // again with that unit as its base.
      if (!_clearFrom(grid, targets, w, sink, "W-Wing", {c, d}, {m})) return false;
    }
  }
  return true;
}

}  // namespace

bool WWing::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  // Classes by mask, in order of their first cell.
  std::vector<std::pair<int, std::vector<int>>> classes;
  // The cells come in ascending order, so each class is ascending too and the inner loops meet
  // each pair once.
  for (int cell : cellsWithCandidateCount(grid, 2)) {
    auto it = std::find_if(classes.begin(), classes.end(),
                           [&](const auto &k) { return k.first == grid.mask(cell); });
    if (it == classes.end())
      classes.push_back({grid.mask(cell), {cell}});
    else
      it->second.push_back(cell);
  }
  for (const auto &[mask, cells] : classes) {
    for (size_t i = 0; i < cells.size(); ++i) {
      for (size_t j = i + 1; j < cells.size(); ++j) {
        // Equal cells that see each other already form a naked pair, so only pairs apart are tried
        // here.
        if (grid.sees(cells[i], cells[j])) continue;
        if (!_wWingPair(grid, cells[i], cells[j], sink)) return false;
      }
    }
  }
  return true;
}

}  // namespace solver
