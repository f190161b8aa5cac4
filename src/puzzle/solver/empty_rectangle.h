#pragma once

#include "puzzle/solver/move.h"

namespace solver {

// A group whose places of a digit fit one row and one column, with a strong link in a
// line crossing that row or column outside the group.
class EmptyRectangle : public Move {
 public:
  std::string name() const override { return "Empty Rectangle"; }
  int difficulty() const override { return 11; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;
};

}  // namespace solver
