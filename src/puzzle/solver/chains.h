#pragma once

#include <array>
#include <utility>
#include <vector>

#include "puzzle/solver/move.h"

namespace solver {

// For one digit, every cell of a unit with exactly two places, mapped to its partners in
// order of first mention; a pair that is alone in two units is listed twice.
struct StrongLinkTable {
  std::vector<std::pair<int, std::vector<int>>> entries;
  std::array<int, 81> indexOf;  // -1 when the cell is no key

  bool empty() const { return entries.empty(); }
  bool isKey(int cell) const { return indexOf[cell] >= 0; }
  const std::vector<int> &partners(int cell) const { return entries[indexOf[cell]].second; }
};

namespace detail {

StrongLinkTable _strongLinks(const CandidateGrid &grid, int digit);

}  // namespace detail

// Alternating strong and weak links on one digit, up to eight cells; the digit leaves
// every cell that sees both ends.
class XChain : public Move {
 public:
  static constexpr int kMaxCells = 8;
  std::string name() const override { return "X-Chain"; }
  int difficulty() const override { return 12; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;
};

// A chain of up to eight bivalue cells that starts and ends on the same digit z; z leaves
// every cell that sees both ends.
class XYChain : public Move {
 public:
  static constexpr int kMaxCells = 8;
  std::string name() const override { return "XY-Chain"; }
  int difficulty() const override { return 13; }
  bool find(const CandidateGrid &grid, const EliminationSink &sink) const override;
};

}  // namespace solver
