/*
 * Keeps the placed digits and the candidate masks in step. Placements go through one routine that
 * also clears the digit from open peers, whether they come from the starting values or from a
 * later confirm. Eliminations touch a single mask and never place a digit, even when one candidate
 * remains.
 */
#include "puzzle/solver/candidate_grid.h"

namespace solver {

namespace {

// The techniques read a group for every cell: a short map is padded with group 0.
std::vector<int> _fullMap(const std::vector<int> &groupMap) {
  std::vector<int> map = groupMap;
  map.resize(81, 0);
  return map;
}

}  // namespace

CandidateGrid::CandidateGrid(const std::vector<int> &values, const std::vector<int> &groupMap,
                             bool isX)
    : geometry_(std::make_shared<const BoardGeometry>(_fullMap(groupMap), isX)) {
  candidates_.fill(kAllDigits);
  for (int cell = 0; cell < 81 && cell < static_cast<int>(values.size()); ++cell) {
    // Anything outside 1 to 9 leaves the cell open.
    int v = values[cell];
    if (v >= 1 && v <= 9) _set(cell, v);
  }
}

void CandidateGrid::setSolution(std::vector<int> solution) {
  solution_ = std::make_shared<const std::vector<int>>(std::move(solution));
}

void CandidateGrid::_set(int cell, int digit) {
  values_[cell] = digit;
  // A placed cell keeps just its own bit, so digit 5 gives the mask 32.
  candidates_[cell] = 1 << digit;
  const int bit = ~(1 << digit);
  for (int peer : peers(cell)) {
    if (values_[peer] == 0) candidates_[peer] &= bit;
  }
}

bool CandidateGrid::confirm(int cell, int digit) {
  if (values_[cell] != 0) return values_[cell] == digit;
  if (!has(cell, digit)) return false;
  _set(cell, digit);
  return true;
}

void CandidateGrid::eliminate(int cell, int digit) {
  if (values_[cell] == 0) candidates_[cell] &= ~(1 << digit);
}

CellSet CandidateGrid::cellsWith(int digit) const {
  CellSet s;
  for (int cell = 0; cell < 81; ++cell) {
    // Placed cells still have a bit in their mask, so the value must be tested too.
    if (values_[cell] == 0 && ((candidates_[cell] >> digit) & 1)) s.add(cell);
  }
  return s;
}

int CandidateGrid::openCount() const {
  int n = 0;
  for (int v : values_) n += v == 0;
  return n;
}

}  // namespace solver
