#pragma once

#include <array>
#include <memory>
#include <vector>

#include "puzzle/core/board_geometry.h"
#include "puzzle/solver/cell_set.h"

namespace solver {

using namespace puzzle;

// The solver's board: placed digits and the candidate masks (bit d for digit d) of the
// 81 cells. Copying is cheap: only the two 81-entry lists are copied; the houses are
// built once per grid and shared, never changed, by every copy.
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

  const BoardGeometry &geometry() const { return *geometry_; }
  const std::vector<std::vector<int>> &units() const { return geometry_->units(); }
  int unitCount() const { return geometry_->unitCount(); }
  const std::vector<int> &unitsOf(int cell) const { return geometry_->unitsOf(cell); }
  const std::vector<int> &peers(int cell) const { return geometry_->peers()[cell]; }
  CellSet peerSet(int cell) const { return cellSetOf(geometry_->peerBits(cell)); }
  CellSet unitSet(int unit) const { return cellSetOf(geometry_->unitBits(unit)); }
  bool sees(int a, int b) const { return a != b && peerSet(a).contains(b); }
  int groupOf(int cell) const { return geometry_->groupMap()[cell]; }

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
  static CellSet cellSetOf(CellBits bits) {
    return {static_cast<std::uint64_t>(bits), static_cast<std::uint64_t>(bits >> 64)};
  }

  std::array<int, 81> candidates_{};
  std::array<int, 81> values_{};
  std::shared_ptr<const BoardGeometry> geometry_;
  std::shared_ptr<const std::vector<int>> solution_;
};

}  // namespace solver
