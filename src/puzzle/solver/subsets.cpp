/*
 * Searches each unit for naked and hidden subsets of size_ members. Naked subsets come from
 * combinations of open cells, hidden ones from combinations of digits, and both compare a bit
 * count or cell count with size_. Inside the callbacks true means go on to the next combination,
 * while false comes only from the sink and is passed up to end the whole search.
 */
#include "puzzle/solver/subsets.h"

#include <array>

#include "puzzle/solver/solver_bits.h"

namespace solver {

using solver::forEachDigit;
using solver::detail::_combos;
using solver::detail::_popcount;

std::string subsetSizeWord(int size) {
  switch (size) {
    case 2: return "Pair";
    case 3: return "Triple";
    // Every size other than 2 and 3 gets this word.
    default: return "Quad";
  }
}

namespace {

std::vector<int> _openCells(const CandidateGrid &grid, int unit) {
  std::vector<int> open;
  for (int cell : grid.units()[unit]) {
    if (grid.isOpen(cell)) open.push_back(cell);
  }
  return open;
}

bool _contains(std::span<const int> items, int x) {
  for (int i : items) {
    if (i == x) return true;
  }
  return false;
}

}  // namespace

std::string NakedSubset::name() const { return "Naked " + subsetSizeWord(size_); }
int NakedSubset::difficulty() const { return size_ == 2 ? 5 : size_ == 3 ? 8 : 11; }

bool NakedSubset::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  const std::string title = name();
  for (int u = 0; u < grid.unitCount(); ++u) {
    const std::vector<int> open = _openCells(grid, u);
    // The combination is a view of a buffer that _combos refills each time, so it must not be kept
    // beyond the call.
    bool go = detail::_combos<int>(open, size_, [&](std::span<const int> combo) {
      int bits = 0;
      for (int c : combo) bits |= grid.mask(c);
      // The union is what counts, not the single cells: masks 6, 12 and 10 join to 14, three
      // digits, so they form a triple though each cell has only two.
      if (detail::_popcount(bits) != size_) return true;
      // One justification per digit, indexed by the digit itself, so slot 0 stays unused. Each is
      // made only when its digit is first cleared.
      std::array<std::shared_ptr<const Justification>, 10> why{};
      for (int c : open) {
        if (_contains(combo, c)) continue;
        bool more = forEachDigit(bits & grid.mask(c), [&](int d) {
          if (!why[d]) {
            std::vector<Literal> pattern;
            for (int s : combo) pattern.push_back({s, d});
            why[d] = makeJustification(title, std::move(pattern));
          }
          return sink({c, d, why[d]});
        });
        if (!more) return false;
      }
      return true;
    });
    if (!go) return false;
  }
  return true;
}

std::string HiddenSubset::name() const { return "Hidden " + subsetSizeWord(size_); }
int HiddenSubset::difficulty() const { return size_ == 2 ? 6 : size_ == 3 ? 9 : 12; }

bool HiddenSubset::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  const std::string title = name();
  for (int u = 0; u < grid.unitCount(); ++u) {
    const std::vector<int> open = _openCells(grid, u);
    // Only digits that some open cell still holds are combined.
    int held = 0;
    for (int c : open) held |= grid.mask(c);
    const std::vector<int> digits = solver::detail::_digits(held);
    bool go = detail::_combos<int>(digits, size_, [&](std::span<const int> combo) {
      int mask = 0;
      for (int d : combo) mask |= 1 << d;
      int count = 0;
      // Counting first means the cell list is built only for a combination that fits.
      for (int c : open) count += (grid.mask(c) & mask) != 0;
      if (count != size_) return true;
      std::vector<int> cells;
      for (int c : open) {
        if (grid.mask(c) & mask) cells.push_back(c);
      }
      std::shared_ptr<const Justification> why;
      for (int e : cells) {
        // The cells keep the subset's digits and lose the rest: mask 38 (1, 2, 5) with subset mask
        // 6 leaves 32, digit 5.
        bool more = forEachDigit(grid.mask(e) & ~mask, [&](int x) {
          if (!why) {
            std::vector<Literal> pattern;
            for (int s : cells) {
              // Every cell is paired with every subset digit, even one that the cell itself lacks.
              for (int d : combo) pattern.push_back({s, d});
            }
            why = makeJustification(title, std::move(pattern), std::nullopt, {u});
          }
          return sink({e, x, why});
        });
        if (!more) return false;
      }
      return true;
    });
    if (!go) return false;
  }
  return true;
}

}  // namespace solver
