/*
 * Counts the solutions of a 9 by 9 puzzle up to a limit by backtracking over bit sets of cells.
 * HouseLayout turns the houses into masks, peers and overlaps; the search places the clues,
 * propagates forced digits, then branches on a cell with few candidates, working on a copy of the
 * board for each guess. The result is shared by all levels of the recursion, and one finished flag
 * unwinds them when the solution limit, the node limit or a cancel is reached.
 */
#include "puzzle/solution_counter.h"

namespace {

// The set must not be empty, as counting trailing zeros of 0 is undefined. Cell 70 has an empty
// low half and is found as bit 6 of the high one: 64 + 6.
inline int lowestCell(CellBits bits) {
  const uint64_t lo = static_cast<uint64_t>(bits);
  return lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(static_cast<uint64_t>(bits >> 64));
}

// Subtracting 1 and masking clears the lowest bit, so nothing is left exactly when there was one.
inline bool singleBit(CellBits bits) { return bits && !(bits & (bits - 1)); }

// Positions still open for each digit; solved cells are in no digit's set.
struct Board {
  std::array<CellBits, 9> open;
  CellBits unsolved;
  std::array<uint32_t, 9> solvedHouses;  // houses that already hold the digit
  std::array<int8_t, 81> digits;
};

class Search {
 public:
  // Shifting a 32-bit value by 32 is undefined, so 32 houses get their full mask separately; 27
  // houses give the low 27 bits.
  Search(const HouseLayout &layout, const CountLimits &limits, CountResult &result)
      : layout_(layout), limits_(limits), result_(result),
        allHouses_(layout.houseCount() == 32 ? ~0u : (1u << layout.houseCount()) - 1) {}

  bool start(Board &board, std::span<const int8_t> clues) {
    board.open.fill(kAllCells);
    board.unsolved = kAllCells;
    board.solvedHouses.fill(0);
    board.digits.fill(0);
    for (int cell = 0; cell < 81; ++cell) {
      const int digit = clues[cell];
      if (digit == 0) continue;
      // The range is tested before the digit is used as an index. The last test catches clues that
      // clash: after a 5 in cell 0, a 5 in cell 8 of the same row is no longer open.
      if (digit < 0 || digit > 9 || !(board.open[digit - 1] & cellBit(cell))) return false;
      place(board, cell, digit - 1);
    }
    return true;
  }

  void run(Board &board) {
    if (!propagate(board)) return;
    if (!board.unsolved) {
      record(board);
      return;
    }
    const int cell = branchCell(board);
    for (int d = 0; d < 9; ++d) {
      if (!(board.open[d] & cellBit(cell))) continue;
      // Tested before the node is counted, so the node limit is not exceeded. A puzzle solved by
      // propagation alone never gets here and ignores both node limit and cancel.
      if (stopped()) return;
      // The guess works on a copy, so a dead end needs no undoing.
      Board next = board;
      place(next, cell, d);
      ++result_.nodes;
      run(next);
      if (finished_) return;
      // This digit failed or was counted: drop it here and let propagation follow.
      board.open[d] &= ~cellBit(cell);
    }
  }

 private:
  // Places without checking: the caller must know that d is still open in the cell. The cell
  // leaves every digit's set, and d leaves its peers.
  void place(Board &b, int cell, int d) const {
    const CellBits bit = cellBit(cell);
    for (CellBits &open : b.open) open &= ~bit;
    b.open[d] &= ~layout_.peers(cell);
    b.unsolved &= ~bit;
    b.solvedHouses[d] |= layout_.housesOf(cell);
    b.digits[cell] = static_cast<int8_t>(d + 1);
  }

  bool propagate(Board &b) const {
    for (;;) {
      CellBits any = 0, twice = 0;
      for (const CellBits open : b.open) {
        // This must come before the update of any, or each candidate would count as its own
        // second. Cells in any but not in twice have exactly one candidate.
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
          // An earlier single of this batch may have taken the cell's last digit: if two cells of
          // a row both have only 4 left, placing the first empties the second, which is a
          // contradiction.
          if (d == 9) return false;
          place(b, cell, d);
        }
        continue;
      }
      bool placed = false;
      for (int d = 0; d < 9; ++d) {
        // Houses that hold the digit are left out, since their lack of open spots would otherwise
        // look like a contradiction.
        uint32_t houses = allHouses_ & ~b.solvedHouses[d];
        while (houses) {
          const int h = __builtin_ctz(houses);
          houses &= houses - 1;
          const CellBits spots = b.open[d] & layout_.house(h);
          if (!spots) return false;
          if (singleBit(spots)) {
            place(b, lowestCell(spots), d);
            // The placement may have satisfied houses still waiting in this loop; they must go for
            // the same reason.
            houses &= ~b.solvedHouses[d];
            placed = true;
          }
        }
      }
      if (placed) continue;
      // The costlier rule runs only when no single was placed. A removal starts the loop again,
      // and it ends because candidates are only ever taken away.
      if (!lockCandidates(b)) return true;
    }
  }

  // When a digit's places in one house all lie inside another house, the digit leaves
  // the rest of that other house. True when anything was removed.
  bool lockCandidates(Board &b) const {
    bool removed = false;
    for (int d = 0; d < 9; ++d) {
      CellBits &open = b.open[d];
      const uint32_t solved = b.solvedHouses[d];
      for (const HouseLayout::Overlap &o : layout_.overlaps()) {
        if ((solved >> o.a & 1) || (solved >> o.b & 1)) continue;
        const CellBits inA = open & layout_.house(o.a), inB = open & layout_.house(o.b);
        // Equal sets leave nothing to remove. Past this test, if one house's places all lie in the
        // overlap, the other must have some outside it, so removed is set only for a real change
        // and propagate can't loop for ever.
        if (inA == inB) continue;
        if (!(inA & ~o.shared)) {
          open &= ~(inB & ~o.shared);
          removed = true;
        } else if (!(inB & ~o.shared)) {
          open &= ~(inA & ~o.shared);
          removed = true;
        }
      }
    }
    return removed;
  }

  // An open cell with two candidates if there is one, else one with the fewest.
  int branchCell(const Board &b) const {
    CellBits one = 0, two = 0, three = 0;
    for (const CellBits open : b.open) {
      // Updated from the highest count down, so that one digit raises a cell by one level only.
      three |= two & open;
      two |= one & open;
      one |= open;
    }
    const CellBits pairs = two & ~three;
    if (pairs) return lowestCell(pairs);
    // Reached when no cell has exactly two candidates; on a tie the lowest cell wins.
    int best = -1, bestCount = 10;
    for (CellBits rest = b.unsolved; rest; rest &= rest - 1) {
      const int cell = lowestCell(rest);
      int count = 0;
      for (const CellBits open : b.open) count += (open & cellBit(cell)) != 0;
      if (count < bestCount) {
        best = cell;
        bestCount = count;
      }
    }
    return best;
  }

  void record(const Board &b) {
    // Only the first solution's digits are kept; later ones just raise the count.
    if (result_.solutions == 0) result_.first = b.digits;
    if (++result_.solutions >= limits_.maxSolutions) finished_ = true;
  }

  bool stopped() {
    // A node limit of 0 means none. The cancel flag is read only when the node count is a multiple
    // of 64, to keep the check cheap.
    if ((limits_.maxNodes > 0 && result_.nodes >= limits_.maxNodes) ||
        ((result_.nodes & 63) == 0 && limits_.cancel &&
         limits_.cancel->load(std::memory_order_relaxed))) {
      result_.aborted = true;
      finished_ = true;
    }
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
  HouseLayout layout;
  layout.houseCount_ = static_cast<int>(houses.size());
  for (size_t h = 0; h < houses.size(); ++h) {
    CellBits bits = 0;
    for (const int cell : houses[h]) {
      // The range is checked before cellBit is used. A cell listed twice is refused, so the later
      // size test really means nine different cells.
      if (cell < 0 || cell >= 81 || (bits & cellBit(cell))) return std::nullopt;
      bits |= cellBit(cell);
    }
    if (houses[h].size() != 9) return std::nullopt;
    layout.houses_[h] = bits;
    for (const int cell : houses[h]) {
      layout.peers_[cell] |= bits & ~cellBit(cell);
      layout.housesOf_[cell] |= 1u << h;
    }
  }
  for (int a = 0; a < layout.houseCount_; ++a) {
    for (int b = a + 1; b < layout.houseCount_; ++b) {
      const CellBits shared = layout.houses_[a] & layout.houses_[b];
      // True only for two or more shared cells: row 0 and the standard top left box share three
      // and are stored, row 0 and column 0 share one and are not.
      if (shared & (shared - 1)) {
        layout.overlaps_.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b), shared});
      }
    }
  }
  return layout;
}

// Houses are numbered rows 0 to 8, columns 9 to 17, groups 18 to 26, then the two diagonals. A
// group without exactly nine cells is refused by fromHouses.
std::optional<HouseLayout> HouseLayout::forBoard(std::span<const int> groupMap, bool isX) {
  if (groupMap.size() < 81) return std::nullopt;
  std::vector<std::vector<int>> houses(27);
  for (int cell = 0; cell < 81; ++cell) {
    const int group = groupMap[cell];
    if (group < 0 || group > 8) return std::nullopt;
    houses[cell / 9].push_back(cell);
    houses[9 + cell % 9].push_back(cell);
    houses[18 + group].push_back(cell);
  }
  if (isX) {
    houses.emplace_back();
    houses.emplace_back();
    for (int i = 0; i < 9; ++i) {
      // Gives cells 0, 10 up to 80 for one diagonal and 8, 16 up to 72 for the other.
      houses[27].push_back(10 * i);
      houses[28].push_back(8 * i + 8);
    }
  }
  return fromHouses(houses);
}

CountResult SolutionCounter::count(std::span<const int> clues, const CountLimits &limits) const {
  std::array<int8_t, 81> small{};
  for (int cell = 0; cell < 81 && cell < static_cast<int>(clues.size()); ++cell) {
    // Out-of-range clues become -1, which start refuses. A plain cast would turn 256 into 0 and
    // pass it off as an empty cell; clues absent from a short span do stay 0.
    small[cell] = clues[cell] < 0 || clues[cell] > 9 ? int8_t{-1} : static_cast<int8_t>(clues[cell]);
  }
  return count(std::span<const int8_t>(small), limits);
}

CountResult SolutionCounter::count(std::span<const int8_t> clues, const CountLimits &limits) const {
  CountResult result;
  if (clues.size() < 81 || limits.maxSolutions < 1) return result;
  Search search(layout_, limits, result);
  Board board;
  // Clashing clues skip the search, and the result is returned as it was initialised.
  if (search.start(board, clues)) search.run(board);
  return result;
}

bool isCompleteSolution(const HouseLayout &layout, std::span<const int> digits) {
  if (digits.size() < 81) return false;
  for (int h = 0; h < layout.houseCount(); ++h) {
    unsigned seen = 0;
    for (CellBits rest = layout.house(h); rest; rest &= rest - 1) {
      const int digit = digits[lowestCell(rest)];
      if (digit < 1 || digit > 9) return false;
      seen |= 1u << digit;
    }
    // 0x3FE has bits 1 to 9 set, so nine cells reach it only if no digit repeats.
    if (seen != 0x3FE) return false;
  }
  return true;
}
