#pragma once

#include "puzzle/solver/move.h"

namespace solver {

// k open cells of a unit holding k digits between them clear those digits from the
// unit's other cells.
class NakedSubset : public Move {
 public:
  explicit NakedSubset(int size) : size_(size) {}
  int size() const { return size_; }
  std::string name() const override;
  int difficulty() const override;
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;

 private:
  int size_;
};

// k digits that fit only k cells of a unit clear every other digit from those cells.
class HiddenSubset : public Move {
 public:
  explicit HiddenSubset(int size) : size_(size) {}
  int size() const { return size_; }
  std::string name() const override;
  int difficulty() const override;
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;

 private:
  int size_;
};

// "Pair", "Triple" or "Quad" for 2, 3 or 4.
std::string subsetSizeWord(int size);

}  // namespace solver
