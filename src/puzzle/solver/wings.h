#pragma once

#include "puzzle/solver/move.h"

namespace solver {

// Pivot {x,y} with wings {x,z} and {y,z}: z leaves every cell that sees both wings.
class XYWing : public Move {
 public:
  std::string name() const override { return "XY-Wing"; }
  int difficulty() const override { return 11; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;
};

// Pivot {x,y,z} with wings {x,z} and {y,z}: z leaves every cell that sees all three.
class XYZWing : public Move {
 public:
  std::string name() const override { return "XYZ-Wing"; }
  int difficulty() const override { return 11; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;
};

// Two equal bivalue cells joined by a strong link on one digit clear the other digit
// from every cell that sees both.
class WWing : public Move {
 public:
  std::string name() const override { return "W-Wing"; }
  int difficulty() const override { return 11; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;
};

// The open cells with exactly the given number of candidates, ascending.
std::vector<int> cellsWithCandidateCount(const CandidateGrid &grid, int count);

}  // namespace solver
