/*
 * Builds packed tables for a set of nine-cell houses and counts the digit fillings that fit them
 * and the clues, up to a limit. A layout is checked once and its peers, house masks and overlaps
 * are derived from the cell sets. Search then places the clues, applies three deduction rules
 * until none helps, and branches on one cell with a fresh copy of the board per guess. Results,
 * including the guess count that the stop test reads, go into one CountResult shared by all
 * recursion levels. Layouts recognised as the square board are passed to countSquareBoard()
 * instead.
 */
#include "puzzle/core/solution_counter.h"

#include "puzzle/core/band_search.h"

namespace puzzle {

namespace {

// The set must not be empty: with both halves zero the builtin's result is undefined. Callers test
// the set first.
inline int lowestCell(CellBits bits) {
  const uint64_t lo = static_cast<uint64_t>(bits);
  return lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(static_cast<uint64_t>(bits >> 64));
}

// Bit count without relying on a popcount instruction of the target.
inline int bitCount(uint64_t x) {
  // Turns each two-bit field into the count of its own bits: 0b11 - 0b01 = 2 and 0b10 - 0b01 = 1.
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  // Two four-bit counts add up to at most 8, which still fits four bits, so one mask after the
  // addition is enough.
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  // The multiplication sums the eight byte counts into the top byte; the total is at most 64, so
  // it cannot overflow there.
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

inline int cellCount(CellBits bits) {
  return bitCount(static_cast<uint64_t>(bits)) + bitCount(static_cast<uint64_t>(bits >> 64));
}

// Clearing the lowest set bit must leave nothing: 0b1000 & 0b0111 is 0, but 0b1010 & 0b1001 leaves
// 0b1000. The empty set is rejected first.
inline bool singleBit(CellBits bits) { return bits && !(bits & (bits - 1)); }

// Positions still open for each digit; solved cells are in no digit's set.
struct Board {
  // Indexed by digit - 1, like the other per-digit masks here.
  std::array<CellBits, 9> open;
  CellBits unsolved;
  std::array<uint32_t, 9> solvedHouses;  // houses that already hold the digit
  std::array<uint32_t, 9> singlesDue;    // houses to scan again for hidden singles, per digit
  uint32_t locksDue;  // digits whose places changed since their last locked-candidates scan
  // 1..9 once placed, 0 while the cell is open.
  std::array<int8_t, 81> digits;
};

constexpr uint32_t kAllDigits = 0x1FF;

class Search {
 public:
  // With 32 houses the mask is written out, because shifting a 32-bit 1 by 32 is undefined. 27
  // houses give 0x7FFFFFF.
  Search(const HouseLayout &layout, const CountLimits &limits, CountResult &result)
      : layout_(layout),
        limits_(limits),
        result_(result),
        allHouses_(layout.houseCount() == 32 ? ~0u : (1u << layout.houseCount()) - 1) {}

  // Needs at least 81 clues. When it returns false the board is only half set up and must not be
  // passed to run().
  bool start(Board &board, std::span<const int8_t> clues) {
    board.open.fill(kAllCells);
    board.unsolved = kAllCells;
    board.solvedHouses.fill(0);
    board.digits.fill(0);
    for (int cell = 0; cell < 81; ++cell) {
      const int digit = clues[cell];
      if (digit == 0) continue;
      // The range tests come before the array index. A clash shows as a closed place, since
      // placing an earlier clue removed its digit from all peers.
      if (digit < 0 || digit > 9 || !(board.open[digit - 1] & cellBit(cell))) return false;
      place(board, cell, digit - 1);
    }
    board.singlesDue.fill(allHouses_);
    board.locksDue = kAllDigits;
    return true;
  }

  // Works on the caller's board and leaves it changed. For a cell open to 2 and 7 it tries 2 on a
  // copy, removes 2 from this board, then tries 7 on another copy. The branches differ in that
  // cell, so no solution is counted twice.
  void run(Board &board) {
    if (!propagate(board)) return;
    if (!board.unsolved) {
      record(board);
      return;
    }
    const int cell = branchCell(board);
    for (int d = 0; d < 9; ++d) {
      if (!(board.open[d] & cellBit(cell))) continue;
      // Tested before each guess: with maxNodes = 100 the hundredth guess still runs and the next
      // one aborts. A puzzle settled by propagation alone never gets here, so it is never marked
      // aborted.
      if (stopped()) return;
      Board next = board;
      place(next, cell, d);
      ++result_.nodes;
      run(next);
      // Set by a deeper level on reaching a limit; every level returns at once.
      if (finished_) return;
      // This digit failed or was counted: drop it here and let propagation follow.
      board.open[d] &= ~cellBit(cell);
      markChanged(board, d);
    }
  }

 private:
  void markChanged(Board &b, int d) const {
    b.singlesDue[d] = allHouses_;
    b.locksDue |= 1u << d;
  }

  // Does not look for contradictions. If a peer loses its last digit or a house its last place,
  // propagate() finds that later.
  void place(Board &b, int cell, int d) const {
    const CellBits bit = cellBit(cell);
    uint32_t changed = 1u << d;
    const uint32_t houses = layout_.housesOf(cell);
    for (int e = 0; e < 9; ++e) {
      if (b.open[e] & bit) {
        b.open[e] &= ~bit;
        // The other digits lose only this cell, so only its own houses need a new scan.
        b.singlesDue[e] |= houses;
        changed |= 1u << e;
      }
    }
    b.open[d] &= ~layout_.peers(cell);
    // The placed digit left every peer as well, so all houses that touch a peer are due.
    b.singlesDue[d] |= layout_.housesNear(cell);
    b.unsolved &= ~bit;
    b.solvedHouses[d] |= houses;
    b.digits[cell] = static_cast<int8_t>(d + 1);
    b.locksDue |= changed;
  }

  // Runs the cheapest rule first and starts over after any change, so locked candidates are tried
  // only when no single is left. False means a contradiction; true means that no rule finds more,
  // not that the board is solved.
  bool propagate(Board &b) const {
    for (;;) {
      // A cell open for 2 and 5 enters any at 2 and twice at 5; one open for 5 alone never enters
      // twice, so any & ~twice holds the naked singles.
      CellBits any = 0, twice = 0;
      for (const CellBits open : b.open) {
        twice |= any & open;
        any |= open;
      }
      if (b.unsolved & ~any) return false;
      CellBits singles = any & ~twice;
      if (singles) {
        while (singles) {
          const int cell = lowestCell(singles);
          singles &= singles - 1;
          const CellBits bit = cellBit(cell);
          int d = 0;
          while (d < 9 && !(b.open[d] & bit)) ++d;
          // An earlier placement in this batch can take the digit away: if two peers both have
          // only 5 left, the second finds nothing and the board is contradictory.
          if (d == 9) return false;
          place(b, cell, d);
        }
        continue;
      }
      if (singlesDue(b)) {
        if (!hiddenSingles(b)) return false;
        continue;
      }
      if (!b.locksDue || !lockCandidates(b)) return true;
    }
  }

  // A digit with one place left in a house goes there; none left is a dead end.
  static bool singlesDue(const Board &b) {
    uint32_t due = 0;
    for (int d = 0; d < 9; ++d) due |= b.singlesDue[d] & ~b.solvedHouses[d];
    return due != 0;
  }

  bool hiddenSingles(Board &b) const {
    for (int d = 0; d < 9; ++d) {
      // Houses that already hold the digit have no open place for it and would look like dead ends
      // below.
      uint32_t houses = b.singlesDue[d] & ~b.solvedHouses[d];
      // Cleared before the scan, so that marks place() sets for this digit meanwhile survive for
      // the next call.
      b.singlesDue[d] = 0;
      while (houses) {
        const int h = __builtin_ctz(houses);
        houses &= houses - 1;
        const CellBits spots = b.open[d] & layout_.house(h);
        if (!spots) return false;
        if (singleBit(spots)) {
          place(b, lowestCell(spots), d);
          // The placement may have solved further houses in this list. Their places are now
          // closed, and testing them would report a false dead end.
          houses &= ~b.solvedHouses[d];
        }
      }
    }
    return true;
  }

  // When a digit's places in one house all lie inside another house, the digit leaves
  // the rest of that other house. True when anything was removed.
  bool lockCandidates(Board &b) const {
    bool removed = false;
    while (b.locksDue) {
      const int d = __builtin_ctz(b.locksDue);
      // Cleared before the scan: a removal sets the bit again through markChanged(), so the digit
      // is rescanned until a full pass removes nothing.
      b.locksDue &= b.locksDue - 1;
      CellBits &open = b.open[d];
      for (const HouseLayout::Overlap &o : layout_.overlaps()) {
        // Without a place in the shared cells, an empty outA may only mean that house A already
        // holds the digit, and dropping outB would lose valid places.
        if (!(open & o.shared)) continue;
        const CellBits outA = open & o.onlyA, outB = open & o.onlyB;
        // If a digit's places in a row all lie in one box, outA is empty and the box's other
        // places, outB, go. Places on both sides or on neither leave drop at 0.
        const CellBits drop = !outA ? outB : (!outB ? outA : 0);
        if (drop) {
          open &= ~drop;
          markChanged(b, d);
          removed = true;
        }
      }
    }
    return removed;
  }

  // An open cell with the fewest candidates, two if possible; among those the one that
  // sees the most open cells, whose guess reaches furthest.
  int branchCell(const Board &b) const {
    // Cells open for at least one, two and three digits. After propagation no open cell has a
    // single candidate, so two & ~three already holds the minimum.
    CellBits one = 0, two = 0, three = 0;
    for (const CellBits open : b.open) {
      three |= two & open;
      two |= one & open;
      one |= open;
    }
    if (const CellBits pairs = two & ~three) return mostConnected(b, pairs);
    CellBits fewest = 0;
    int fewestCount = 10;
    for (CellBits rest = b.unsolved; rest; rest &= rest - 1) {
      const int cell = lowestCell(rest);
      int count = 0;
      for (const CellBits open : b.open) count += (open & cellBit(cell)) != 0;
      if (count < fewestCount) {
        fewest = 0;
        fewestCount = count;
      }
      if (count == fewestCount) fewest |= cellBit(cell);
    }
    return mostConnected(b, fewest);
  }

  // Equal scores keep the lowest cell; an empty set gives -1.
  int mostConnected(const Board &b, CellBits cells) const {
    int best = -1, bestScore = -1;
    for (; cells; cells &= cells - 1) {
      const int cell = lowestCell(cells);
      const int score = cellCount(b.unsolved & layout_.peers(cell));
      if (score > bestScore) {
        best = cell;
        bestScore = score;
      }
    }
    return best;
  }

  void record(const Board &b) {
    if (result_.solutions == 0) result_.first = b.digits;
    // With maxSolutions = 2 the second solution ends the search, so a count of 2 means two or
    // more.
    if (++result_.solutions >= limits_.maxSolutions) finished_ = true;
  }

  bool stopped() {
    if (boundReached(limits_, result_)) finished_ = true;
    return finished_;
  }

  const HouseLayout &layout_;
  const CountLimits &limits_;
  CountResult &result_;
  const uint32_t allHouses_;
  bool finished_ = false;
};

}  // namespace

std::optional<HouseLayout> HouseLayout::fromHouses(const std::vector<std::vector<int>> &houses) {
  if (houses.size() > static_cast<size_t>(kMaxHouses)) return std::nullopt;
  std::array<CellBits, kMaxHouses> bits{};
  for (size_t h = 0; h < houses.size(); ++h) {
    for (const int cell : houses[h]) {
      // A repeated cell must be caught here, because it would vanish in the bit set: a list of 0,
      // 0, 1..8 would pass as nine cells.
      if (cell < 0 || cell >= 81 || (bits[h] & cellBit(cell))) return std::nullopt;
      bits[h] |= cellBit(cell);
    }
  }
  return fromHouseBits(std::span<const CellBits>(bits.data(), houses.size()));
}

// The steps build on each other: housesOf_ must be complete for all houses before touching is
// gathered, and touching before housesNear_.
std::optional<HouseLayout> HouseLayout::fromHouseBits(std::span<const CellBits> houses) {
  if (houses.size() > static_cast<size_t>(kMaxHouses)) return std::nullopt;
  HouseLayout layout;
  layout.houseCount_ = static_cast<int>(houses.size());
  for (int h = 0; h < layout.houseCount_; ++h) {
    const CellBits bits = houses[h];
    if (cellCount(bits) != 9) return std::nullopt;
    layout.houses_[h] = bits;
    for (CellBits rest = bits; rest; rest &= rest - 1) {
      const int cell = lowestCell(rest);
      layout.peers_[cell] |= bits & ~cellBit(cell);
      layout.housesOf_[cell] |= 1u << h;
    }
  }
  std::array<uint32_t, kMaxHouses> touching{};  // per house, the houses its cells lie in
  for (int h = 0; h < layout.houseCount_; ++h) {
    for (CellBits rest = houses[h]; rest; rest &= rest - 1)
      touching[h] |= layout.housesOf_[lowestCell(rest)];
  }
  for (int cell = 0; cell < 81; ++cell) {
    for (uint32_t own = layout.housesOf_[cell]; own; own &= own - 1) {
      layout.housesNear_[cell] |= touching[__builtin_ctz(own)];
    }
  }
  auto overlaps = std::make_shared<std::vector<Overlap>>();
  for (int a = 0; a < layout.houseCount_; ++a) {
    for (int b = a + 1; b < layout.houseCount_; ++b) {
      const CellBits shared = layout.houses_[a] & layout.houses_[b];
      // Drops pairs with no or one shared cell. A digit whose only place in a house is that one
      // cell is already a hidden single. A row and a box that cross share three cells, leaving six
      // on each side.
      if (shared & (shared - 1)) {
        overlaps->push_back({shared, layout.houses_[a] & ~shared, layout.houses_[b] & ~shared});
      }
    }
  }
  layout.overlaps_ = std::move(overlaps);
  layout.recogniseSquare();
  return layout;
}

namespace {

constexpr std::array<CellBits, BoardGeometry::kMaxUnits> squareUnits() {
  std::array<CellBits, BoardGeometry::kMaxUnits> units{};
  BoardGeometry::forEachUnitCell(squareGroupOf, true,
                                 [&](int unit, int cell) { units[unit] |= cellBit(cell); });
  return units;
}

constexpr std::array<CellBits, BoardGeometry::kMaxUnits> kSquareUnits = squareUnits();

}  // namespace

// An early return leaves square_ false. Order does not matter, but a house that is no square unit,
// or one that occurs twice, ends the match.
void HouseLayout::recogniseSquare() {
  uint32_t found = 0;
  for (int h = 0; h < houseCount_; ++h) {
    int unit = 0;
    while (unit < BoardGeometry::kMaxUnits && kSquareUnits[unit] != houses_[h]) ++unit;
    if (unit == BoardGeometry::kMaxUnits || (found & (1u << unit))) return;
    found |= 1u << unit;
  }
  constexpr uint32_t kPlain = (1u << BoardGeometry::kFirstDiagonal) - 1;
  constexpr uint32_t kWithDiagonals = (1u << BoardGeometry::kMaxUnits) - 1;
  // The sets must match exactly: a layout with just one of the diagonals equals neither mask and
  // is searched as a general one.
  square_ = found == kPlain || found == kWithDiagonals;
  squareDiagonals_ = found == kWithDiagonals;
}

std::optional<HouseLayout> HouseLayout::forBoard(std::span<const int> groupMap, bool isX) {
  if (groupMap.size() < 81) return std::nullopt;
  for (int cell = 0; cell < 81; ++cell) {
    // Keeps group numbers within 0..8 before they select a unit; groups of the wrong size fail the
    // nine-cell test in fromHouseBits().
    if (groupMap[cell] < 0 || groupMap[cell] > 8) return std::nullopt;
  }
  std::array<CellBits, BoardGeometry::kMaxUnits> houses{};
  BoardGeometry::forEachUnitCell([&](int cell) { return groupMap[cell]; }, isX,
                                 [&](int unit, int cell) { houses[unit] |= cellBit(cell); });
  return fromHouseBits(std::span<const CellBits>(houses.data(), BoardGeometry::unitCountOf(isX)));
}

CountResult SolutionCounter::count(std::span<const int> clues, const CountLimits &limits) const {
  std::array<int8_t, 81> small{};
  for (int cell = 0; cell < 81 && cell < static_cast<int>(clues.size()); ++cell) {
    // Replaced before narrowing, since 257 would otherwise become 1 and pass as a clue. Clues
    // missing from a short span count as open cells.
    small[cell] =
        clues[cell] < 0 || clues[cell] > 9 ? int8_t{-1} : static_cast<int8_t>(clues[cell]);
  }
  return count(std::span<const int8_t>(small), limits);
}

CountResult SolutionCounter::count(std::span<const int8_t> clues, const CountLimits &limits) const {
  if (layout_.isSquare()) return countSquareBoard(clues, layout_.squareDiagonals(), limits);
  return countByHouses(clues, limits);
}

CountResult SolutionCounter::countByHouses(std::span<const int8_t> clues,
                                           const CountLimits &limits) const {
  CountResult result;
  // record() counts a solution before it compares with the limit, so a limit below 1 has to be
  // turned away here.
  if (clues.size() < 81 || limits.maxSolutions < 1) return result;
  Search search(layout_, limits, result);
  Board board;
  if (search.start(board, clues)) search.run(board);
  return result;
}

// Cells that lie in no house are not looked at.
bool isCompleteSolution(const HouseLayout &layout, std::span<const int> digits) {
  if (digits.size() < 81) return false;
  for (int h = 0; h < layout.houseCount(); ++h) {
    unsigned seen = 0;
    for (CellBits rest = layout.house(h); rest; rest &= rest - 1) {
      const int digit = digits[lowestCell(rest)];
      if (digit < 1 || digit > 9) return false;
      seen |= 1u << digit;
    }
    // Bits 1 to 9. A house has nine cells, so a repeated digit leaves another one's bit unset.
    if (seen != 0x3FE) return false;
  }
  return true;
}

}  // namespace puzzle
