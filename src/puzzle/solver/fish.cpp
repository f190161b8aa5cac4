/*
 * Finds sets of lines whose places of a digit fall in equally many crossing positions, and clears
 * the digit from the other lines at those positions. FishOrientation turns rows or columns into
 * the same line and position form, so one search serves both directions. The helpers for base
 * lines, unions and justifications work on its position masks and are shared with the finned
 * search.
 */
#include "puzzle/solver/fish.h"

#include "puzzle/solver/solver_bits.h"

namespace solver {

using solver::detail::_combos;
using solver::detail::_popcount;

// Positions count from 0, so places at positions 0 and 4 give 1 + 16 = 17. A line where the digit
// has no open place stays 0.
std::array<int, 9> FishOrientation::places(const CandidateGrid &grid, int digit) const {
  std::array<int, 9> result{};
  for (int line = 0; line < 9; ++line) {
    for (int p = 0; p < 9; ++p) {
      const int cell = cellAt(line, p);
      if (grid.isOpen(cell) && grid.has(cell, digit)) result[line] |= 1 << p;
    }
  }
  return result;
}

// The result is in ascending line order, and a line with a single place is left out even though it
// could belong to a wider pattern.
std::vector<int> fishBaseLines(const std::array<int, 9> &places, int most) {
  std::vector<int> lines;
  for (int line = 0; line < 9; ++line) {
    const int n = detail::_popcount(places[line]);
    if (n >= 2 && n <= most) lines.push_back(line);
  }
  return lines;
}

// Lines with positions {3, 7} and {1, 3} give 3, 7, 1. Callers take covers from this list, so its
// order also sets the order of eliminations and cover units.
std::vector<int> fishUnion(const std::array<int, 9> &places, std::span<const int> lines) {
  std::vector<int> positions;
  int seen = 0;
  for (int line : lines) {
    for (int p = 0; p < 9; ++p) {
      if ((places[line] >> p & 1) && !(seen >> p & 1)) {
        seen |= 1 << p;
        positions.push_back(p);
      }
    }
  }
  return positions;
}

std::shared_ptr<const Justification> fishJustification(const std::string &title, FishOrientation o,
                                                       int digit, const std::array<int, 9> &places,
                                                       std::span<const int> lines,
                                                       std::span<const int> cover) {
  std::vector<Literal> pattern;
  std::vector<int> base, coverUnits;
  for (int line : lines) {
    base.push_back(o.baseUnit(line));
    for (int p = 0; p < 9; ++p) {
      // Every place of the base lines goes in, including those off the cover, so fins appear in
      // the pattern too.
      if (places[line] >> p & 1) pattern.push_back({o.cellAt(line, p), digit});
    }
  }
  for (int p : cover) coverUnits.push_back(o.coverUnit(p));
  return makeJustification(title, std::move(pattern), std::nullopt, std::move(base),
                           std::move(coverUnits));
}

std::string Fish::name() const {
  return size_ == 2 ? "X-Wing" : size_ == 3 ? "Swordfish" : "Jellyfish";
}

bool Fish::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  const std::string title = name();
  for (int d = 1; d <= 9; ++d) {
    for (bool rows : {true, false}) {
      const FishOrientation o{rows};
      const std::array<int, 9> places = o.places(grid, d);
      const std::vector<int> lines = fishBaseLines(places, size_);
      bool go = detail::_combos<int>(lines, size_, [&](std::span<const int> combo) {
        int spread = 0;
        for (int line : combo) spread |= places[line];
        // Each base line needs the digit at a different position, so as many positions as lines
        // are all used up. Three lines at {0, 3}, {3, 7} and {0, 7} share positions 0, 3 and 7 and
        // pass for size 3; a fourth position would leave one free.
        if (detail::_popcount(spread << 1) != size_) return true;
        const std::vector<int> cover = fishUnion(places, combo);
        int inCombo = 0;
        for (int line : combo) inCombo |= 1 << line;
        std::shared_ptr<const Justification> why;
        for (int k = 0; k < 9; ++k) {
          if (inCombo >> k & 1) continue;
          for (int p : cover) {
            if (!(places[k] >> p & 1)) continue;
            // Built at the first elimination and shared by the rest, so a fish that clears nothing
            // costs no justification.
            if (!why) why = fishJustification(title, o, d, places, combo, cover);
            if (!sink({o.cellAt(k, p), d, why})) return false;
          }
        }
        return true;
      });
      if (!go) return false;
    }
  }
  return true;
}

}  // namespace solver
