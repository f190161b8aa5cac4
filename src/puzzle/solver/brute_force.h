#pragma once

#include "puzzle/solver/move.h"

namespace solver {

namespace detail {

// Whether the grid can be completed, by singles and trial; leaves the grid changed.
bool _brute(CandidateGrid &grid);

}  // namespace detail

// Clears a wrong candidate: by the known solution, else by exhaustive trial.
class BruteForceElim : public Move {
 public:
  std::string name() const override { return "Brute Force"; }
  int difficulty() const override { return 27; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;
};

}  // namespace solver
