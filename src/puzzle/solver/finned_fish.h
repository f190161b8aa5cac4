#pragma once

#include "puzzle/solver/move.h"

namespace solver {

// A fish with one or two extra places (fins) in one group: only the cover cells in that
// group lose the digit.
class FinnedFish : public Move {
 public:
  explicit FinnedFish(int size) : size_(size) {}
  int size() const { return size_; }
  std::string name() const override;
  int difficulty() const override { return size_ == 4 ? 13 : 12; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;

 private:
  int size_;
};

}  // namespace solver
