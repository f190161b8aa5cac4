#pragma once

#include <array>
#include <vector>

#include "puzzle/solver/move.h"

namespace solver {

namespace detail {

// An almost locked set: 1 to 3 open cells of one unit holding one digit more than cells.
struct Als {
  std::vector<int> cells;
  int mask = 0;
  CellSet cellSet;
  std::array<CellSet, 10> cellsWith;  // the set's cells holding the digit
  std::array<CellSet, 10> seenByAll;  // cells that see every one of those
};

// Every almost locked set, unit by unit; a set lying in two units is listed twice.
std::vector<Als> _almostLockedSets(const CandidateGrid &grid);

}  // namespace detail

// Two almost locked sets joined by a restricted common digit x: a second common digit z
// leaves every cell that sees all their z-cells.
class AlsXz : public Move {
 public:
  std::string name() const override { return "Almost Locked Set"; }
  int difficulty() const override { return 14; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;
};

}  // namespace solver
