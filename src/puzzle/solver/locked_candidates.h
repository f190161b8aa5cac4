#pragma once

#include "puzzle/solver/move.h"

namespace solver {

// Two or three places of a digit in one unit that all lie in a second unit clear the
// digit from the rest of the second unit.
class LockedCandidates : public Move {
 public:
  std::string name() const override { return "Locked Candidates"; }
  int difficulty() const override { return 3; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;
};

}  // namespace solver
