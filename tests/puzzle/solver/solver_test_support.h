/*
 * Builds candidate grids by striking candidates from an open or parsed board, and turns solver
 * results into plain (cell, digit) lists for comparison. The builders only remove, so calls on one
 * grid add up: a cell keeps what all of them left it. Rows, columns and cells are zero-based. The
 * list helpers keep order and duplicates, so a test that compares their output also fixes the
 * order of the search.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "puzzle/solver/candidate_grid.h"
#include "puzzle/solver/move.h"
#include "puzzle_file.h"

// Builders for hand-made candidate states.
namespace solver_test {

using namespace puzzle;
using namespace solver;

// Cells are numbered row by row: row 3, column 4 is 31.
inline int cell(int row, int col) { return row * 9 + col; }

inline CandidateGrid openGrid(bool isX = false, std::vector<int> groups = squareGroupMap()) {
  return CandidateGrid(std::vector<int>(81, 0), groups, isX);
}

inline CandidateGrid gridOf(const std::string &line) {
  const PuzzleLine p = *parsePuzzleLine(line);
  return CandidateGrid(p.clues, p.groups, p.isX);
}

// Leaves only the given digits ("137") in the cell.
inline void keepOnly(CandidateGrid &grid, int c, const std::string &digits) {
  // Keeping "12" after "23" leaves just 2, and an empty string clears the cell.
  for (int d = 1; d <= 9; ++d) {
    if (digits.find(static_cast<char>('0' + d)) == std::string::npos) grid.eliminate(c, d);
  }
}

inline void removeDigit(CandidateGrid &grid, int digit, const std::vector<int> &cells) {
  for (int c : cells) grid.eliminate(c, digit);
}

// Removes the digit from every cell of the row but the given columns.
inline void rowPlaces(CandidateGrid &grid, int digit, int row, const std::vector<int> &cols) {
  // The order of cols has no effect, and an empty list leaves the digit no place in the row.
  for (int c = 0; c < 9; ++c) {
    if (std::find(cols.begin(), cols.end(), c) == cols.end()) grid.eliminate(cell(row, c), digit);
  }
}

inline void colPlaces(CandidateGrid &grid, int digit, int col, const std::vector<int> &rows) {
  for (int r = 0; r < 9; ++r) {
    if (std::find(rows.begin(), rows.end(), r) == rows.end()) grid.eliminate(cell(r, col), digit);
  }
}

using Candidates = std::vector<std::pair<int, int>>;  // (cell, digit)

inline Candidates candidatesOf(const std::vector<Elimination> &eliminations) {
  Candidates out;
  for (const Elimination &e : eliminations) out.push_back({e.cell, e.digit});
  return out;
}

inline Candidates candidatesOf(const std::vector<Literal> &literals) {
  Candidates out;
  for (const Literal &l : literals) out.push_back({l.cell, l.digit});
  return out;
}

inline Candidates withDigit(int digit, const std::vector<int> &cells) {
  Candidates out;
  for (int c : cells) out.push_back({c, digit});
  return out;
}

// The eliminations that share the first one's justification.
inline std::vector<Elimination> firstInstance(const std::vector<Elimination> &all) {
  std::vector<Elimination> out;
  // An empty list never reaches front(), as the loop body does not run.
  for (const Elimination &e : all) {
    if (e.justification == all.front().justification) out.push_back(e);
  }
  return out;
}

}  // namespace solver_test
