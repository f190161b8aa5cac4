/*
 * Searches for fish whose base lines have one or two places outside the cover, all in one group.
 * find picks base lines for a digit in both orientations and offers choices of cover positions to
 * FinSearch, which checks the fins and reports what they still allow to be cleared. In the
 * callbacks true means go on and false means the sink asked to stop.
 */
#include "puzzle/solver/finned_fish.h"

#include "puzzle/solver/fish.h"
#include "puzzle/solver/solver_bits.h"

namespace solver {

using solver::detail::_combos;
using solver::detail::_popcount;

std::string FinnedFish::name() const {
  return size_ == 2 ? "Finned X-Wing" : size_ == 3 ? "Finned Swordfish" : "Finned Jellyfish";
}

namespace {

struct FinSearch {
  const CandidateGrid &grid;
  const EliminationSink &sink;
  const std::string &title;
  FishOrientation o;
  int digit;
  const std::array<int, 9> &places;

  // One choice of base lines and cover positions.
  bool tryCover(std::span<const int> lines, std::span<const int> cover) const {
    int coverBits = 0;
    for (int p : cover) coverBits |= 1 << p;
    int group = -1, fins = 0;
    for (int line : lines) {
      for (int p = 0; p < 9; ++p) {
        if (!(places[line] >> p & 1) || (coverBits >> p & 1)) continue;
        const int g = grid.groupOf(o.cellAt(line, p));
        // A third fin or a second group rules out this cover only, so the search goes on.
        if (++fins > 2 || (group >= 0 && g != group)) return true;
        group = g;
      }
    }
    // Without fins this is a plain fish, which Fish reports.
    if (fins == 0) return true;
    int inLines = 0;
    for (int line : lines) inLines |= 1 << line;
    std::shared_ptr<const Justification> why;
    for (int k = 0; k < 9; ++k) {
      if (inLines >> k & 1) continue;
      for (int p : cover) {
        const int cell = o.cellAt(k, p);
        // If a fin holds the digit, it clears this cell through their group; if none does, the
        // base lines fill the cover positions and clear it through its cover unit. Cells outside
        // the group are covered only by the second case.
        if (!(places[k] >> p & 1) || grid.groupOf(cell) != group) continue;
        if (!why) why = fishJustification(title, o, digit, places, lines, cover);
        if (!sink({cell, digit, why})) return false;
      }
    }
    return true;
  }
};

}  // namespace

bool FinnedFish::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  // FinSearch keeps references to the title and the places, so both must outlive it.
  const std::string title = name();
  for (int d = 1; d <= 9; ++d) {
    for (bool rows : {true, false}) {
      const FishOrientation o{rows};
      const std::array<int, 9> places = o.places(grid, d);
      // A base line may hold a place at every cover position and both fins besides.
      const std::vector<int> lines = fishBaseLines(places, size_ + 2);
      if (static_cast<int>(lines.size()) < size_) continue;
      const FinSearch search{grid, sink, title, o, d, places};
      bool go = detail::_combos<int>(lines, size_, [&](std::span<const int> combo) {
        int spread = 0;
        for (int line : combo) spread |= places[line];
        const int n = detail::_popcount(spread << 1);
        // The cover takes size_ positions and two fins add at most two more.
        if (n < size_ || n > size_ + 2) return true;
        const std::vector<int> all = fishUnion(places, combo);
        // For size 2, rows 0 and 3 with positions {1, 4} and {1, 4, 5} give three covers. Cover
        // {1, 4} leaves one fin at row 3, position 5, while {1, 5} leaves two fins in different
        // groups and is dropped.
        return detail::_combos<int>(
            all, size_, [&](std::span<const int> cover) { return search.tryCover(combo, cover); });
      });
      if (!go) return false;
    }
  }
  return true;
}

}  // namespace solver
