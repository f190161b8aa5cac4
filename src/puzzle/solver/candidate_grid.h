#pragma once

#include <array>
#include <memory>
#include <vector>

#include "puzzle/core/board_geometry.h"
#include "puzzle/solver/cell_set.h"

// The houses of one board in the forms the solver searches with; built once per grid
// and shared, never changed, by every copy.
struct GridShape {
  explicit GridShape(BoardGeometry geometry);

  BoardGeometry geometry;
  std::vector<std::vector<int>> units;
  std::array<std::vector<int>, 81> unitsOf;  // ascending unit numbers holding the cell
  std::array<CellSet, 81> peerSet;
  std::vector<CellSet> unitSet;
};

// The solver's board: placed digits and the candidate masks (bit d for digit d) of the
// 81 cells. Copying is cheap: only the two 81-entry lists are copied.
class CandidateGrid {
 public:
  static constexpr int kAllDigits = 1022;

  CandidateGrid(const std::vector<int> &values, const std::vector<int> &groupMap, bool isX);

  const std::array<int, 81> &candidates() const { return candidates_; }
  const std::array<int, 81> &values() const { return values_; }
  int mask(int cell) const { return candidates_[cell]; }
  int value(int cell) const { return values_[cell]; }
  bool isOpen(int cell) const { return values_[cell] == 0; }
  bool has(int cell, int digit) const { return (candidates_[cell] >> digit) & 1; }

  const BoardGeometry &geometry() const { return shape_->geometry; }
  const std::vector<std::vector<int>> &units() const { return shape_->units; }
  int unitCount() const { return static_cast<int>(shape_->units.size()); }
  const std::vector<int> &unitsOf(int cell) const { return shape_->unitsOf[cell]; }
  const std::vector<int> &peers(int cell) const { return shape_->geometry.peers()[cell]; }
  CellSet peerSet(int cell) const { return shape_->peerSet[cell]; }
  CellSet unitSet(int unit) const { return shape_->unitSet[unit]; }
  bool sees(int a, int b) const { return a != b && shape_->peerSet[a].contains(b); }
  int groupOf(int cell) const { return shape_->geometry.groupMap()[cell]; }

  // The known solution digits, or null; only brute force reads them.
  const std::vector<int> *solution() const { return solution_.get(); }
  void setSolution(std::vector<int> solution);

  // Places the digit and clears it from the open peers; placed peers keep their masks.
  void _set(int cell, int digit);
  // Places a candidate on an open cell; on a placed cell, checks its digit.
  bool confirm(int cell, int digit);
  // Clears one candidate of an open cell; placed cells are left alone.
  void eliminate(int cell, int digit);

  CandidateGrid clone() const { return *this; }

  // The open cells that hold the digit.
  CellSet cellsWith(int digit) const;
  int openCount() const;

 private:
  std::array<int, 81> candidates_{};
  std::array<int, 81> values_{};
  std::shared_ptr<const GridShape> shape_;
  std::shared_ptr<const std::vector<int>> solution_;
};
