#include "puzzle/solver/brute_force.h"

#include "puzzle/solver/forcing_net.h"
#include "puzzle/solver/solver_bits.h"

using solver::_popcount;
using solver::forEachDigit;

bool _brute(CandidateGrid &grid) {
  if (_propagate(grid)) return false;
  int best = -1;
  for (int cell = 0; cell < 81; ++cell) {
    if (grid.isOpen(cell) && (best < 0 || _popcount(grid.mask(cell)) < _popcount(grid.mask(best)))) {
      best = cell;
    }
  }
  if (best < 0) return true;
  return !forEachDigit(grid.mask(best), [&](int d) {
    CandidateGrid trial = grid.clone();
    return !(trial.confirm(best, d) && _brute(trial));
  });
}

namespace {

bool _yield(int cell, int digit, const EliminationSink &sink) {
  return sink({cell, digit, makeJustification("Brute Force", {{cell, digit}})});
}

}  // namespace

bool BruteForceElim::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  if (const std::vector<int> *solution = grid.solution()) {
    for (int cell = 0; cell < 81 && cell < static_cast<int>(solution->size()); ++cell) {
      const int s = (*solution)[cell];
      if (!grid.isOpen(cell) || s < 1 || s > 9) continue;
      const int wrong = grid.mask(cell) & ~(1 << s);
      if (wrong) return _yield(cell, solver::_lowestDigit(wrong), sink);
    }
    return true;
  }
  for (int i = 0; i < 81; ++i) {
    if (!grid.isOpen(i)) continue;
    bool go = forEachDigit(grid.mask(i), [&](int d) {
      CandidateGrid trial = grid.clone();
      if (!trial.confirm(i, d) || _brute(trial)) return true;
      return _yield(i, d, sink);
    });
    if (!go) return false;
  }
  return true;
}
