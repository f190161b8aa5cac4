#include "puzzle/core/band_search.h"

#include <array>

namespace puzzle {

namespace {

// A band is three rows of the board: bit 9 * row + column, row 0..2 inside the band, so
// cell 27 * band + bit. Each digit keeps the band's cells where it may still go; a placed
// digit keeps its cell, every other digit loses it.
constexpr uint32_t kBandCells = (1u << 27) - 1;
constexpr uint32_t kColumnOfBand = 0x40201;  // the three cells of column 0 in a band
constexpr uint32_t kAllBandsOfAllDigits = (1u << 27) - 1;
constexpr uint32_t kEveryDigit = 0x1249249;  // bit 3 * digit: band 0 of every digit

struct Tables {
  // Per row of nine: which of its three box thirds hold a cell.
  std::array<uint8_t, 512> thirds{};
  // Per set of a band's nine box thirds holding the digit (bit 3 * row + box): the cells
  // of those thirds that lie on some assignment of the three rows to the three boxes, one
  // each, with every third of it present. Rows and boxes of the band each take the digit
  // once, so no other third can hold it; an empty result is a dead end.
  std::array<uint32_t, 512> keep{};
  // The same for a stack of three boxes: per set of (band, column of the stack) pairs that
  // hold the digit (bit 3 * band + column), the pairs that lie on some assignment of the
  // three columns to the three bands.
  std::array<uint16_t, 512> stackKeep{};
  // Per cell of a band: the other cells of its row and of its box.
  std::array<uint32_t, 27> peers{};
  std::array<uint8_t, 27> columnOf{};
  // Per band, the cells of the main and of the anti-diagonal (distinct bit positions
  // in the three bands, so the three can be or-ed into one set).
  std::array<uint32_t, 3> mainDiagonal{}, antiDiagonal{};
};

constexpr Tables makeTables() {
  Tables t;
  for (unsigned row = 0; row < 512; ++row) {
    t.thirds[row] = static_cast<uint8_t>(((row & 7) ? 1 : 0) | ((row & 0x38) ? 2 : 0) |
                                         ((row & 0x1C0) ? 4 : 0));
  }
  constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (unsigned present = 0; present < 512; ++present) {
    unsigned kept = 0;
    for (const auto &order : kOrders) {
      const unsigned thirds = (1u << order[0]) | (1u << (3 + order[1])) | (1u << (6 + order[2]));
      if ((present & thirds) == thirds) kept |= thirds;
    }
    uint32_t cells = 0;
    for (int third = 0; third < 9; ++third) {
      if (kept & (1u << third)) cells |= 7u << (9 * (third / 3) + 3 * (third % 3));
    }
    t.keep[present] = cells;
    unsigned transposed = 0, keptTransposed = 0;
    for (int third = 0; third < 9; ++third) {
      const unsigned swapped = 1u << (3 * (third % 3) + third / 3);
      if (present & (1u << third)) transposed |= swapped;
      if (kept & (1u << third)) keptTransposed |= swapped;
    }
    t.stackKeep[transposed] = static_cast<uint16_t>(keptTransposed);
  }
  for (int pos = 0; pos < 27; ++pos) {
    const int row = pos / 9, col = pos % 9;
    uint32_t peers = 0x1FFu << (9 * row);
    for (int r = 0; r < 3; ++r) peers |= 7u << (9 * r + 3 * (col / 3));
    t.peers[pos] = peers & ~(1u << pos);
    t.columnOf[pos] = static_cast<uint8_t>(col);
  }
  for (int row = 0; row < 9; ++row) {
    t.mainDiagonal[row / 3] |= 1u << (9 * (row % 3) + row);
    t.antiDiagonal[row / 3] |= 1u << (9 * (row % 3) + 8 - row);
  }
  return t;
}

constexpr Tables kTables = makeTables();

inline int lowest(uint32_t bits) { return __builtin_ctz(bits); }
// Bit count without relying on a popcount instruction of the target.
inline int bitCount(uint32_t x) {
  x -= (x >> 1) & 0x55555555u;
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
}
inline bool atMostOne(uint32_t bits) { return (bits & (bits - 1)) == 0; }
// The columns of a band's cells.
inline uint32_t columnsOf(uint32_t band) { return (band | (band >> 9) | (band >> 18)) & 0x1FF; }
struct Grid {
  std::array<uint32_t, 27> open;  // [3 * digit + band]
  std::array<uint32_t, 3> unsolved;
  uint32_t dirty;  // bit 3 * digit + band: changed since that band was last tightened
};

template <bool kDiagonals>
class BandSearch {
 public:
  BandSearch(const CountLimits &limits, CountResult &result) : limits_(limits), result_(result) {}

  bool start(Grid &g, std::span<const int8_t> clues) const {
    g.open.fill(kBandCells);
    g.unsolved.fill(kBandCells);
    g.dirty = 0;
    for (int cell = 0; cell < 81; ++cell) {
      const int digit = clues[cell];
      if (digit == 0) continue;
      const int band = cell / 27, pos = cell % 27;
      if (digit < 0 || digit > 9 || !(g.open[3 * (digit - 1) + band] & (1u << pos))) return false;
      place(g, digit - 1, band, pos);
    }
    g.dirty = kAllBandsOfAllDigits;
    return true;
  }

  void run(Grid &g) {
    for (;;) {
      if (!settle(g)) return;
      if (!(g.unsolved[0] | g.unsolved[1] | g.unsolved[2])) {
        record(g);
        return;
      }
      const int cell = branchCell(g);
      const int band = cell / 27, pos = cell % 27;
      const uint32_t bit = 1u << pos;
      unsigned digits = 0;
      for (int d = 0; d < 9; ++d) digits |= ((g.open[3 * d + band] >> pos) & 1u) << d;
      // Each digit but the last in a copy; the last one in place, after the others
      // failed or were counted.
      for (;;) {
        const int d = lowest(digits);
        digits &= digits - 1;
        if (stopped()) return;
        ++result_.nodes;
        if (!digits) {
          place(g, d, band, pos);
          break;
        }
        Grid next = g;
        place(next, d, band, pos);
        run(next);
        if (finished_) return;
        g.open[3 * d + band] &= ~bit;
        g.dirty |= 1u << (3 * d + band);
      }
    }
  }

 private:
  static void clear(Grid &g, int k, uint32_t cells) {
    if (g.open[k] & cells) {
      g.open[k] &= ~cells;
      g.dirty |= 1u << k;
    }
  }

  static void place(Grid &g, int d, int band, int pos) {
    const uint32_t bit = 1u << pos;
    uint32_t had = 0;  // bit 3 * digit: the digit could go in the cell
    for (int e = 0; e < 9; ++e) {
      had |= ((g.open[3 * e + band] >> pos) & 1u) << (3 * e);
      g.open[3 * e + band] &= ~bit;
    }
    const int k = 3 * d;
    g.open[k + band] |= bit;
    g.dirty |= (had & ~(1u << k)) << band;
    g.unsolved[band] &= ~bit;
    clear(g, k + band, kTables.peers[pos]);
    const uint32_t column = kColumnOfBand << kTables.columnOf[pos];
    for (int other = 0; other < 3; ++other) {
      if (other != band) clear(g, k + other, column);
    }
    if constexpr (kDiagonals) {
      for (const auto *diagonal : {&kTables.mainDiagonal, &kTables.antiDiagonal}) {
        if (!((*diagonal)[band] & bit)) continue;
        for (int b = 0; b < 3; ++b) clear(g, k + b, (*diagonal)[b] & ~(b == band ? bit : 0));
      }
    }
  }

  // Keeps only the thirds of a band that can still take the digit, and places it in rows
  // left with one cell.
  static bool tighten(Grid &g, int k) {
    const int d = k / 3, band = k % 3;
    uint32_t open = g.open[k];
    const unsigned present = kTables.thirds[open & 0x1FF] |
                             (kTables.thirds[(open >> 9) & 0x1FF] << 3) |
                             (kTables.thirds[open >> 18] << 6);
    open &= kTables.keep[present];
    if (!open) return false;
    g.open[k] = open;
    uint32_t fresh = 0;
    for (int row = 0; row < 27; row += 9) {
      const uint32_t cells = open & (0x1FFu << row);
      if (atMostOne(cells)) fresh |= cells;
    }
    fresh &= g.unsolved[band];
    while (fresh) {
      const int pos = lowest(fresh);
      fresh &= fresh - 1;
      if (!(g.open[k] & (1u << pos))) return false;
      place(g, d, band, pos);
    }
    return true;
  }

  bool settle(Grid &g) const {
    uint32_t touched = 0;  // digit-bands changed since the singles were last looked for
    for (;;) {
      while (g.dirty) {
        touched |= g.dirty;
        const int k = lowest(g.dirty);
        g.dirty &= g.dirty - 1;
        if (!tighten(g, k)) return false;
      }
      if (!(g.unsolved[0] | g.unsolved[1] | g.unsolved[2])) return true;
      if (!touched) return true;
      int placed = nakedSingles(g, touched);
      if (placed < 0) return false;
      if (placed) continue;
      placed = hiddenSingles(g, touched);
      touched = 0;
      if (placed < 0) return false;
      if (!placed) return true;
    }
  }

  // Cells left with one digit take it; -1 when a cell has none.
  static int nakedSingles(Grid &g, uint32_t touched) {
    int placed = 0;
    for (int band = 0; band < 3; ++band) {
      const uint32_t unsolved = g.unsolved[band];
      if (!unsolved || !(touched & (kEveryDigit << band))) continue;
      uint32_t any = 0, twice = 0;
      for (int d = 0; d < 9; ++d) {
        twice |= any & g.open[3 * d + band];
        any |= g.open[3 * d + band];
      }
      if (unsolved & ~any) return -1;
      for (uint32_t singles = unsolved & ~twice; singles; singles &= singles - 1) {
        const int pos = lowest(singles);
        int d = 0;
        while (d < 9 && !(g.open[3 * d + band] & (1u << pos))) ++d;
        if (d == 9) return -1;  // taken by a single placed just before
        place(g, d, band, pos);
        ++placed;
      }
    }
    return placed;
  }

  // Per digit, the stacks of three boxes as tighten does the bands (which with it finds a
  // digit left with one cell in a column), and a digit with one cell left on a diagonal
  // goes there. -1 at a dead end.
  static int hiddenSingles(Grid &g, uint32_t touched) {
    int placed = 0;
    for (int d = 0; d < 9; ++d) {
      const int k = 3 * d;
      if (!((touched >> k) & 7)) continue;
      const uint32_t b0 = g.open[k], b1 = g.open[k + 1], b2 = g.open[k + 2];
      const uint32_t a0 = columnsOf(b0), a1 = columnsOf(b1), a2 = columnsOf(b2);
      if ((a0 | a1 | a2) != 0x1FF) return -1;
      // Each column and box of a stack takes the digit once: drop the columns of a band
      // that fit no such assignment.
      uint32_t keep0 = 0, keep1 = 0, keep2 = 0;
      for (int shift = 0; shift < 9; shift += 3) {
        const unsigned present =
            ((a0 >> shift) & 7) | (((a1 >> shift) & 7) << 3) | (((a2 >> shift) & 7) << 6);
        const unsigned kept = kTables.stackKeep[present];
        if (!kept) return -1;
        keep0 |= (kept & 7) << shift;
        keep1 |= ((kept >> 3) & 7) << shift;
        keep2 |= ((kept >> 6) & 7) << shift;
      }
      if (keep0 != a0 || keep1 != a1 || keep2 != a2) {
        clear(g, k, b0 & ~(keep0 * kColumnOfBand));
        clear(g, k + 1, b1 & ~(keep1 * kColumnOfBand));
        clear(g, k + 2, b2 & ~(keep2 * kColumnOfBand));
        ++placed;
        continue;
      }
      if constexpr (kDiagonals) {
        for (const auto *diagonal : {&kTables.mainDiagonal, &kTables.antiDiagonal}) {
          uint32_t cells[3];
          for (int b = 0; b < 3; ++b) cells[b] = g.open[k + b] & (*diagonal)[b];
          const uint32_t all = cells[0] | cells[1] | cells[2];
          if (!all) return -1;
          if (!atMostOne(all)) continue;
          const int band = cells[0] ? 0 : (cells[1] ? 1 : 2);
          if (!(g.unsolved[band] & all)) continue;
          place(g, d, band, lowest(all));
          ++placed;
        }
      }
    }
    return placed;
  }

  // An open cell with two digits, else one with the fewest; among those the one that sees
  // the most open cells, whose guess reaches furthest.
  static int branchCell(const Grid &g) {
    std::array<uint32_t, 3> pairs{};
    bool anyPair = false;
    for (int band = 0; band < 3; ++band) {
      const uint32_t unsolved = g.unsolved[band];
      if (!unsolved) continue;
      uint32_t one = 0, two = 0, three = 0;
      for (int d = 0; d < 9; ++d) {
        const uint32_t open = g.open[3 * d + band];
        three |= two & open;
        two |= one & open;
        one |= open;
      }
      pairs[band] = unsolved & two & ~three;
      anyPair |= pairs[band] != 0;
    }
    if (!anyPair) pairs = fewestDigits(g);
    int best = -1, bestScore = -1;
    for (int band = 0; band < 3; ++band) {
      for (uint32_t rest = pairs[band]; rest; rest &= rest - 1) {
        const int pos = lowest(rest);
        const uint32_t column = kColumnOfBand << kTables.columnOf[pos];
        const int score = bitCount(g.unsolved[band] & kTables.peers[pos]) +
                          bitCount(g.unsolved[(band + 1) % 3] & column) +
                          bitCount(g.unsolved[(band + 2) % 3] & column);
        if (score > bestScore) {
          best = 27 * band + pos;
          bestScore = score;
        }
      }
    }
    return best;
  }

  static std::array<uint32_t, 3> fewestDigits(const Grid &g) {
    std::array<uint32_t, 3> fewest{};
    int fewestCount = 10;
    for (int band = 0; band < 3; ++band) {
      for (uint32_t rest = g.unsolved[band]; rest; rest &= rest - 1) {
        const int pos = lowest(rest);
        int count = 0;
        for (int d = 0; d < 9; ++d) count += (g.open[3 * d + band] >> pos) & 1;
        if (count < fewestCount) {
          fewest = {};
          fewestCount = count;
        }
        if (count == fewestCount) fewest[band] |= 1u << pos;
      }
    }
    return fewest;
  }

  void record(const Grid &g) {
    if (result_.solutions == 0) {
      for (int d = 0; d < 9; ++d) {
        for (int band = 0; band < 3; ++band) {
          for (uint32_t cells = g.open[3 * d + band]; cells; cells &= cells - 1)
            result_.first[27 * band + lowest(cells)] = static_cast<int8_t>(d + 1);
        }
      }
    }
    if (++result_.solutions >= limits_.maxSolutions) finished_ = true;
  }

  bool stopped() {
    if (boundReached(limits_, result_)) finished_ = true;
    return finished_;
  }

  const CountLimits &limits_;
  CountResult &result_;
  bool finished_ = false;
};

template <bool kDiagonals>
CountResult countWith(std::span<const int8_t> clues, const CountLimits &limits) {
  CountResult result;
  BandSearch<kDiagonals> search(limits, result);
  Grid grid;
  if (search.start(grid, clues)) search.run(grid);
  return result;
}

}  // namespace

CountResult countSquareBoard(std::span<const int8_t> clues, bool withDiagonals,
                             const CountLimits &limits) {
  if (clues.size() < 81 || limits.maxSolutions < 1) return {};
  return withDiagonals ? countWith<true>(clues, limits) : countWith<false>(clues, limits);
}

}  // namespace puzzle
