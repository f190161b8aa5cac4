/*
 * Tests each open candidate by assuming it and following the placements it forces. The constructor
 * lists each cell's peers once; the search then gives every trial its own copy of one starting
 * board, so a refuted candidate is not removed for later trials. The houses are kept by reference
 * and must outlive the object.
 */
#include "generation/singles_contradiction.h"

#include <bit>

namespace engine {

SinglesContradiction::SinglesContradiction(const BoardHouses &houses) : houses_(houses) {
  for (int cell = 0; cell < 81; ++cell) {
    std::array<bool, 81> seen{};
    for (int i = 0; i < houses.cellUnitCount[cell]; ++i) {
      for (int8_t other : houses.unitCells[houses.cellUnits[cell][i]]) {
        // Two cells can share more than one house; the seen flags list such a peer once.
        if (other != cell && !seen[other]) seen[other] = true, peers_[cell].push_back(other);
      }
    }
  }
}

std::vector<SinglesContradiction::Candidate> SinglesContradiction::find(
    const std::array<int, 81> &masks, const std::array<int, 81> &values) const {
  State start;
  for (int cell = 0; cell < 81; ++cell) {
    start.values[cell] = static_cast<int8_t>(values[cell]);
    // A filled cell has mask 0, so an empty mask means a contradiction only where the value is 0
    // too.
    start.masks[cell] = static_cast<uint16_t>(values[cell] ? 0 : masks[cell] & 0x3FE);
  }
  std::vector<Candidate> out;
  for (int cell = 0; cell < 81; ++cell) {
    if (start.values[cell]) continue;
    for (int digit = 1; digit <= 9; ++digit) {
      if ((start.masks[cell] >> digit & 1) && contradicts(start, cell, digit))
        out.push_back({cell, digit});
    }
  }
  return out;
}

// Returns false when the digit is no longer possible in the cell or a peer loses its last
// candidate. The state may then be half updated, so callers must drop it.
bool SinglesContradiction::place(State &s, int cell, int digit) const {
  const uint16_t bit = static_cast<uint16_t>(1u << digit);
  if (!(s.masks[cell] & bit)) return false;
  s.values[cell] = static_cast<int8_t>(digit);
  s.masks[cell] = 0;
  for (int8_t peer : peers_[cell]) {
    if (s.values[peer]) continue;
    s.masks[peer] &= static_cast<uint16_t>(~bit);
    if (!s.masks[peer]) return false;
  }
  return true;
}

// True when the assumption runs into a contradiction.
bool SinglesContradiction::contradicts(State s, int cell, int digit) const {
  if (!place(s, cell, digit)) return true;
  for (bool progress = true; progress;) {
    progress = false;
    for (int c = 0; c < 81; ++c) {
      if (!s.values[c] && std::popcount(s.masks[c]) == 1) {
        if (!place(s, c, std::countr_zero(s.masks[c]))) return true;
        progress = true;
      }
    }
    if (progress) continue;
    for (int unit = 0; unit < houses_.unitCount; ++unit) {
      uint16_t placed = 0, once = 0, twice = 0;
      for (int8_t c : houses_.unitCells[unit]) {
        if (s.values[c]) {
          placed |= static_cast<uint16_t>(1u << s.values[c]);
          continue;
        }
        // The order matters: twice must see once as it was before this cell. Masks {2, 5} and {5,
        // 7} give once {2, 5, 7} and twice {5}, leaving 2 and 7 as singles.
        twice |= once & s.masks[c];
        once |= s.masks[c];
      }
      // Some digit is neither placed in this house nor possible in any of its open cells.
      if ((placed | once) != 0x3FE) return true;
      uint16_t singles = once & ~twice & ~placed;
      while (singles) {
        const int d = std::countr_zero(singles);
        singles &= static_cast<uint16_t>(singles - 1);
        for (int8_t c : houses_.unitCells[unit]) {
          if (!s.values[c] && (s.masks[c] >> d & 1)) {
            if (!place(s, c, d)) return true;
            progress = true;
            // The placement made the collected masks stale, so the other singles are dropped and
            // the outer loop starts again with naked singles.
            singles = 0;
            break;
          }
        }
      }
      if (progress) break;
    }
  }
  // Singles have stalled or filled the board, which does not prove the assumed digit right.
  return false;
}

}  // namespace engine
