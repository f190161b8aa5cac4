/*
 * Searches each unit and digit in turn, and hands the sink the digit's places in a second unit
 * that holds all of its places in the first. A false from the sink passes up through both
 * functions and ends the search.
 */
#include "puzzle/solver/locked_candidates.h"

namespace solver {

namespace {

bool _searchUnit(const CandidateGrid &grid, int i, int d, const EliminationSink &sink) {
  std::vector<int> base;
  CellSet baseSet;
  for (int cell : grid.units()[i]) {
    if (!grid.isOpen(cell) || !grid.has(cell, d)) continue;
    base.push_back(cell);
    baseSet.add(cell);
    if (base.size() > 3) return true;
  }
  if (base.size() < 2) return true;
  std::shared_ptr<const Justification> why;
  // A unit that covers every base cell must contain the first one, so only that cell's units need
  // testing.
  for (int j : grid.unitsOf(base.front())) {
    if (j == i || (grid.unitSet(j) & baseSet) != baseSet) continue;
    // Each covering unit gets its own justification, built at its first elimination.
    why.reset();
    for (int cell : grid.units()[j]) {
      if (baseSet.contains(cell) || !grid.isOpen(cell) || !grid.has(cell, d)) continue;
      if (!why) {
        std::vector<Literal> pattern;
        for (int b : base) pattern.push_back({b, d});
        why = makeJustification("Locked Candidates", std::move(pattern), std::nullopt, {i}, {j});
      }
      if (!sink({cell, d, why})) return false;
    }
  }
  return true;
}

}  // namespace

bool LockedCandidates::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  for (int i = 0; i < grid.unitCount(); ++i) {
    for (int d = 1; d <= 9; ++d) {
      if (!_searchUnit(grid, i, d, sink)) return false;
    }
  }
  return true;
}

}  // namespace solver
