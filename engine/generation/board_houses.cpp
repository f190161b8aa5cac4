/*
 * Builds tables that lead from houses to cells and back, and checks, converts and compares group
 * maps. The constructor, toGroupMap and groupAdjacency do no range checks of their own, so a map
 * from outside has to pass hasNineGroupsOfNine or isConnectedGroupMap first.
 */
#include "generation/board_houses.h"

#include <utility>

namespace engine {

using namespace puzzle;

BoardHouses::BoardHouses(const GroupMap &groupMap, bool x)
    : groups(groupMap), isX(x), unitCount(BoardGeometry::unitCountOf(x)) {
  std::array<int, BoardGeometry::kMaxUnits> filled{};
  BoardGeometry::forEachUnitCell([&](int cell) { return groups[cell]; }, isX,
                                 [&](int unit, int cell) {
                                   // filled holds the next free slot of each unit. A group with a
                                   // tenth cell would write past its row of nine.
                                   unitCells[unit][filled[unit]++] = static_cast<int8_t>(cell);
                                   // A cell lies in a row, a column and a group; on X boards the
                                   // centre cell 40 is also on both diagonals, which fills all
                                   // five slots.
                                   cellUnits[cell][cellUnitCount[cell]++] =
                                       static_cast<int8_t>(unit);
                                 });
}

BoardHouses::GroupMap boxGroupMap() {
  BoardHouses::GroupMap map{};
  for (int cell = 0; cell < 81; ++cell) map[cell] = static_cast<int8_t>(squareGroupOf(cell));
  return map;
}

bool hasNineGroupsOfNine(const int32_t *groups) {
  std::array<int, 9> sizes{};
  for (int cell = 0; cell < 81; ++cell) {
    // The range test has to come before the number is used as an index into sizes.
    if (groups[cell] < 0 || groups[cell] > 8) return false;
    ++sizes[groups[cell]];
  }
  for (int size : sizes) {
    if (size != 9) return false;
  }
  return true;
}

BoardHouses::GroupMap toGroupMap(const int32_t *groups) {
  BoardHouses::GroupMap map{};
  for (int cell = 0; cell < 81; ++cell) map[cell] = static_cast<int8_t>(groups[cell]);
  return map;
}

bool isConnectedGroupMap(const BoardHouses::GroupMap &groups) {
  std::array<int, 9> sizes{};
  for (int8_t g : groups) {
    if (g < 0 || g > 8) return false;
    ++sizes[g];
  }
  for (int size : sizes) {
    if (size != 9) return false;
  }
  // One flood fill starts at the first cell of each group. If it reaches fewer than nine cells,
  // the group is in separate pieces.
  std::array<bool, 9> seenGroup{};
  for (int start = 0; start < 81; ++start) {
    int g = groups[start];
    if (seenGroup[g]) continue;
    seenGroup[g] = true;
    std::array<bool, 81> reached{};
    // Cells are marked when pushed, not when popped, so none is pushed twice and 81 slots are
    // enough.
    std::array<int, 81> stack{};
    int top = 0, count = 0;
    stack[top++] = start;
    reached[start] = true;
    while (top > 0) {
      int cell = stack[--top];
      ++count;
      int row = cell / 9, col = cell % 9;
      const int next[4] = {row > 0 ? cell - 9 : -1, row < 8 ? cell + 9 : -1,
                           col > 0 ? cell - 1 : -1, col < 8 ? cell + 1 : -1};
      for (int n : next) {
        if (n >= 0 && !reached[n] && groups[n] == g) {
          reached[n] = true;
          stack[top++] = n;
        }
      }
    }
    if (count != 9) return false;
  }
  return true;
}

// Looking only right and down meets each shared edge once; setting the bit for both groups keeps
// the result symmetric.
std::array<uint16_t, 9> groupAdjacency(const BoardHouses::GroupMap &groups) {
  std::array<uint16_t, 9> touches{};
  for (int cell = 0; cell < 81; ++cell) {
    int g = groups[cell];
    if (cell % 9 < 8 && groups[cell + 1] != g) {
      touches[g] |= static_cast<uint16_t>(1u << groups[cell + 1]);
      touches[groups[cell + 1]] |= static_cast<uint16_t>(1u << g);
    }
    if (cell < 72 && groups[cell + 9] != g) {
      touches[g] |= static_cast<uint16_t>(1u << groups[cell + 9]);
      touches[groups[cell + 9]] |= static_cast<uint16_t>(1u << g);
    }
  }
  return touches;
}

int dihedralCell(int symmetry, int cell) {
  int r = cell / 9, c = cell % 9;
  // The transpose comes before the flips, and changing that order gives another symmetry. With
  // symmetry 5, cell 1 goes from (0,1) to (1,0) and then to (1,8), which is cell 17.
  if (symmetry & 4) std::swap(r, c);
  if (symmetry & 2) r = 8 - r;
  if (symmetry & 1) c = 8 - c;
  return r * 9 + c;
}

}  // namespace engine
