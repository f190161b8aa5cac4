/*
 * Writes a 162-character key, 81 clues followed by 81 groups, for each of the eight symmetries and
 * returns the smallest.
 */
#include "generation/puzzle_identity.h"

#include <algorithm>

#include "generation/board_houses.h"

namespace engine {

using namespace puzzle;

std::string puzzleIdentity(const Grid &clues, const BoardHouses::GroupMap &groups) {
  std::string best;
  for (int s = 0; s < 8; ++s) {
    std::array<char, 10> digit{};
    std::array<char, 9> group{};
    // Labels are handed out in order of first appearance, so clues 7, 3, 7 and 2, 9, 2 both become
    // 1, 2, 1.
    char nextDigit = '1', nextGroup = 'a';
    std::string key(162, '.');
    for (int cell = 0; cell < 81; ++cell) {
      const int from = dihedralCell(s, cell);
      const int d = clues[from], g = groups[from];
      if (d) {
        if (!digit[d]) digit[d] = nextDigit++;
        key[cell] = digit[d];
      }
      if (!group[g]) group[g] = nextGroup++;
      key[81 + cell] = group[g];
    }
    if (best.empty() || key < best) best = key;
  }
  return best;
}

std::string puzzleIdentity(const ArchiveGame &game) {
  Grid clues{};
  // Cells that are not given become 0, so the rest of the solution does not affect the key.
  for (int cell = 0; cell < 81; ++cell) clues[cell] = game.given[cell] ? game.solution[cell] : 0;
  return puzzleIdentity(clues, game.groups);
}

}  // namespace engine
