#pragma once

#include <array>
#include <span>

#include "puzzle/solver/move.h"

namespace solver {

// One digit over rows (base lines) and columns (positions), or the other way round.
struct FishOrientation {
  bool rowsAsBase = true;

  int cellAt(int line, int position) const {
    return rowsAsBase ? line * 9 + position : position * 9 + line;
  }
  int baseUnit(int line) const { return rowsAsBase ? line : 9 + line; }
  int coverUnit(int position) const { return rowsAsBase ? 9 + position : position; }
  // For each line, the positions (bit p) whose cell is open and holds the digit.
  std::array<int, 9> places(const CandidateGrid &grid, int digit) const;
};

// The lines holding two to `most` places, in order.
std::vector<int> fishBaseLines(const std::array<int, 9> &places, int most);

// The positions of the lines' places in order of first occurrence.
std::vector<int> fishUnion(const std::array<int, 9> &places, std::span<const int> lines);

// The reason for a fish on a digit: the base lines' places, the base units and the
// cover units.
std::shared_ptr<const Justification> fishJustification(const std::string &title, FishOrientation o,
                                                       int digit, const std::array<int, 9> &places,
                                                       std::span<const int> lines,
                                                       std::span<const int> cover);

// n base lines whose places of a digit lie in n positions clear the digit from the
// other lines at those positions.
class Fish : public Move {
 public:
  explicit Fish(int size) : size_(size) {}
  int size() const { return size_; }
  std::string name() const override;
  int difficulty() const override { return size_ == 2 ? 7 : size_ == 3 ? 10 : 13; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;

 private:
  int size_;
};

}  // namespace solver
