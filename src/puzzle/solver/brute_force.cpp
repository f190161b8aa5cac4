#include "puzzle/solver/brute_force.h"

#include <array>

#include "puzzle/solver/forcing_net.h"
#include "puzzle/solver/solver_bits.h"

namespace solver {

using solver::forEachDigit;
using solver::detail::_popcount;

bool detail::_brute(CandidateGrid &grid) {
  if (detail::_propagate(grid)) return false;
  int best = -1;
  for (int cell = 0; cell < 81; ++cell) {
    if (grid.isOpen(cell) &&
        (best < 0 || detail::_popcount(grid.mask(cell)) < detail::_popcount(grid.mask(best)))) {
      best = cell;
    }
  }
  if (best < 0) return true;
  return !forEachDigit(grid.mask(best), [&](int d) {
    CandidateGrid trial = grid.clone();
    return !(trial.confirm(best, d) && detail::_brute(trial));
  });
}

namespace {

bool _yield(int cell, int digit, const EliminationSink &sink) {
  return sink({cell, digit, makeJustification("Brute Force", {{cell, digit}})});
}

using Completion = std::array<int, 81>;

// Adds the grid's completions within its candidates to out until it holds limit of them;
// the same search as _brute, which stops at the first.
void _completions(const CandidateGrid &grid, size_t limit, std::vector<Completion> &out) {
  CandidateGrid g = grid.clone();
  if (detail::_propagate(g)) return;
  int best = -1;
  for (int cell = 0; cell < 81; ++cell) {
    if (g.isOpen(cell) &&
        (best < 0 || detail::_popcount(g.mask(cell)) < detail::_popcount(g.mask(best)))) {
      best = cell;
    }
  }
  if (best < 0) {
    out.push_back(g.values());
    return;
  }
  forEachDigit(g.mask(best), [&](int d) {
    CandidateGrid trial = g.clone();
    if (trial.confirm(best, d)) _completions(trial, limit, out);
    return out.size() < limit;
  });
}

}  // namespace

bool BruteForceElim::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  if (const std::vector<int> *solution = grid.solution()) {
    for (int cell = 0; cell < 81 && cell < static_cast<int>(solution->size()); ++cell) {
      const int s = (*solution)[cell];
      if (!grid.isOpen(cell) || s < 1 || s > 9) continue;
      const int wrong = grid.mask(cell) & ~(1 << s);
      if (wrong) return _yield(cell, solver::detail::_lowestDigit(wrong), sink);
    }
    return true;
  }
  // A candidate goes when no completion of the grid holds it. With none or one completion
  // that answers every trial at once; with more, digits seen in a completion stay and the
  // rest are tried one by one.
  std::vector<Completion> found;
  _completions(grid, 2, found);
  std::array<int, 81> possible{};
  auto mark = [&](const Completion &c) {
    for (int cell = 0; cell < 81; ++cell) possible[cell] |= 1 << c[cell];
  };
  for (const Completion &c : found) mark(c);
  const bool settled = found.size() < 2;
  for (int i = 0; i < 81; ++i) {
    if (!grid.isOpen(i)) continue;
    bool go = forEachDigit(grid.mask(i), [&](int d) {
      if (possible[i] >> d & 1) return true;
      if (!settled) {
        CandidateGrid trial = grid.clone();
        if (!trial.confirm(i, d)) return true;
        std::vector<Completion> one;
        _completions(trial, 1, one);
        if (!one.empty()) {
          mark(one.front());
          return true;
        }
      }
      return _yield(i, d, sink);
    });
    if (!go) return false;
  }
  return true;
}

}  // namespace solver
