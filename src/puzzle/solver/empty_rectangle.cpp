/*
 * Finds, for a digit and a group, a row and a column that together cover the digit's places in the
 * group, then a strong link outside the group that makes this cross clear a cell. find walks the
 * digits and groups, _searchGroup tests the crosses, and Cross follows the links from one that
 * fits. A false from the sink passes back up through these calls and ends the whole search.
 */
#include "puzzle/solver/empty_rectangle.h"

#include <algorithm>

namespace solver {

namespace {

void _addOnce(std::vector<int> &list, int x) {
  if (std::find(list.begin(), list.end(), x) == list.end()) list.push_back(x);
}

struct Cross {
  const CandidateGrid &grid;
  const EliminationSink &sink;
  int digit;
  int group;
  int row;
  int col;
  std::vector<Literal> basePattern;
  std::vector<int> baseUnits;

  bool holds(int cell) const { return grid.isOpen(cell) && grid.has(cell, digit); }
  bool outside(int cell) const { return grid.groupOf(cell) != group; }

  // link1 is the link's end in line with the cross, link2 the end that sees the target.
  bool yield(int target, int link1, int link2) const {
    std::vector<Literal> pattern = basePattern;
    pattern.push_back({link1, digit});
    pattern.push_back({link2, digit});
    auto why = makeJustification("Empty Rectangle", std::move(pattern), std::nullopt, baseUnits);
    return sink({target, digit, why});
  }

  // A strong link in another row with one end in the cross's column.
  bool rowLinks() const {
    for (int l = 0; l < 9; ++l) {
      if (l == row || !outside(l * 9 + col)) continue;
      int places[9], n = 0;
      for (int c = 0; c < 9; ++c) {
        if (holds(l * 9 + c)) places[n++] = c;
      }
      if (n != 2 || (places[0] != col && places[1] != col)) continue;
      const int e = places[0] == col ? places[1] : places[0];
      // If the target held the digit, it would clear the cross's row in the group and also the
      // link's end at e. The link's other end would then hold the digit and clear the cross's
      // column, leaving the group no place. With the cross at row 0, column 0 and a link in row 4
      // at columns 0 and 6, e is 6 and the target is cell 6.
      const int target = row * 9 + e;
      if (!outside(target) || !holds(target)) continue;
      if (!yield(target, l * 9 + col, l * 9 + e)) return false;
    }
    return true;
  }

  // A strong link in another column with one end in the cross's row.
  bool colLinks() const {
    for (int l = 0; l < 9; ++l) {
      if (l == col || !outside(row * 9 + l)) continue;
      int places[9], n = 0;
      for (int r = 0; r < 9; ++r) {
        if (holds(r * 9 + l)) places[n++] = r;
      }
      if (n != 2 || (places[0] != row && places[1] != row)) continue;
      const int e = places[0] == row ? places[1] : places[0];
      // The same argument with rows and columns swapped: for a cross at row 0, column 1 and a link
      // in column 5 at rows 0 and 7, the target is 7 * 9 + 1 = 64.
      const int target = e * 9 + col;
      if (!outside(target) || !holds(target)) continue;
      if (!yield(target, row * 9 + l, e * 9 + l)) return false;
    }
    return true;
  }
};

bool _searchGroup(const CandidateGrid &grid, int d, int j, const EliminationSink &sink) {
  std::vector<int> box;
  for (int cell : grid.units()[18 + j]) {
    if (grid.isOpen(cell) && grid.has(cell, d)) box.push_back(cell);
  }
  // Each arm needs a place of its own, so one is too few; two arms of three cells that share one
  // hold at most five.
  if (box.size() < 2 || box.size() > 5) return true;
  std::vector<int> rows, cols;
  for (int cell : box) {
    _addOnce(rows, cell / 9);
    _addOnce(cols, cell % 9);
  }
  for (int r : rows) {
    for (int c : cols) {
      bool fits = true, rowOnly = false, colOnly = false;
      for (int cell : box) {
        const bool inRow = cell / 9 == r, inCol = cell % 9 == c;
        // A place where the row and column meet fits the cross but counts for neither arm.
        fits = fits && (inRow || inCol);
        rowOnly = rowOnly || (inRow && !inCol);
        colOnly = colOnly || (inCol && !inRow);
      }
      if (!fits || !rowOnly || !colOnly) continue;
      Cross cross{grid, sink, d, j, r, c, {}, {18 + j, r, 9 + c}};
      for (int cell : box) cross.basePattern.push_back({cell, d});
      if (!cross.rowLinks() || !cross.colLinks()) return false;
    }
  }
  return true;
}

}  // namespace

bool EmptyRectangle::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  for (int d = 1; d <= 9; ++d) {
    for (int j = 0; j < 9; ++j) {
      if (!_searchGroup(grid, d, j, sink)) return false;
    }
  }
  return true;
}

}  // namespace solver
