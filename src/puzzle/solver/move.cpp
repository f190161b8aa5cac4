/*
 * Collects a whole search in a list, using a sink that never stops it.
 */
#include "puzzle/solver/move.h"

namespace solver {

std::vector<Elimination> Move::findAll(const CandidateGrid &grid) const {
  std::vector<Elimination> all;
  find(grid, [&](const Elimination &e) {
    all.push_back(e);
    return true;
  });
  return all;
}

}  // namespace solver
