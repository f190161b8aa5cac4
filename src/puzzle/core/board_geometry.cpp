/*
 * Builds the houses and peers of one board from a group map and answers questions about them. The
 * constructor fills the tables once: units come from forEachUnitCell, then peers from the finished
 * units, so irregular groups and diagonals need no rules of their own there. The house queries
 * work from cell arithmetic and the group map instead, and so must number houses the same way as
 * the unit tables.
 */
#include "puzzle/core/board_geometry.h"

#include <algorithm>
#include <utility>

namespace puzzle {

std::vector<int> squareGroupMap() {
  std::vector<int> map(81);
  for (int cell = 0; cell < 81; ++cell) map[cell] = squareGroupOf(cell);
  return map;
}

BoardGeometry::BoardGeometry(std::vector<int> groupMap, bool isX)
    : groupMap_(std::move(groupMap)), isX_(isX), units_(unitCountOf(isX)) {
  const int mapped = static_cast<int>(groupMap_.size());
  // A cell past the end of a short map gets group -1, which forEachUnitCell leaves out of the
  // groups.
  forEachUnitCell([&](int cell) { return cell < mapped ? groupMap_[cell] : -1; }, isX_,
                  [&](int unit, int cell) {
                    units_[unit].push_back(cell);
                    unitsOf_[cell].push_back(unit);
                    unitBits_[unit] |= cellBit(cell);
                  });

  peers_.assign(81, {});
  for (const std::vector<int> &unit : units_) {
    for (int b : unit) {
      for (int other : unit) {
        // The bit set drops repeats: cell 1 meets cell 0 in row 0 and again in box 0, but lists it
        // once, at the row.
        if (other == b || (peerBits_[b] & cellBit(other))) continue;
        peerBits_[b] |= cellBit(other);
        peers_[b].push_back(other);
      }
    }
  }
}

bool BoardGeometry::sees(int a, int b) const {
  // Cells off the board see nothing, and a cell does not see itself because the constructor skips
  // its own bit.
  if (a < 0 || a >= 81 || b < 0 || b >= 81) return false;
  return (peerBits_[a] & cellBit(b)) != 0;
}

std::vector<HintHouse> BoardGeometry::sharedHouses(int a, int b) const {
  return sharedHousesOfAll({a, b});
}

// Cells must lie inside the group map, which is indexed directly. Comparing each cell with the
// first is enough, and a single cell yields every house it is in.
std::vector<HintHouse> BoardGeometry::sharedHousesOfAll(const std::vector<int> &cells) const {
  std::vector<HintHouse> houses;
  if (cells.empty()) return houses;
  const std::vector<int> &map = groupMap_;
  const int first = cells.front();
  auto all = [&](auto pred) { return std::all_of(cells.begin(), cells.end(), pred); };
  if (all([&](int c) { return c / 9 == first / 9; }))
    houses.push_back({HintHouseType::row, first / 9});
  if (all([&](int c) { return c % 9 == first % 9; }))
    houses.push_back({HintHouseType::col, first % 9});
  if (all([&](int c) { return map[c] == map[first]; }))
    houses.push_back({HintHouseType::box, map[first]});
  if (isX_) {
    if (all(onMainDiagonal)) houses.push_back({HintHouseType::diagonal, 0});
    if (all(onAntiDiagonal)) houses.push_back({HintHouseType::diagonal, 1});
  }
  return houses;
}

std::vector<int> BoardGeometry::cellsOf(HintHouse house) const {
  std::vector<int> cells;
  switch (house.type) {
    case HintHouseType::row:
      for (int i = 0; i < 9; ++i) cells.push_back(house.index * 9 + i);
      break;
    case HintHouseType::col:
      for (int i = 0; i < 9; ++i) cells.push_back(house.index + 9 * i);
      break;
    case HintHouseType::box: {
      const std::vector<int> &map = groupMap_;
      for (int cell = 0; cell < static_cast<int>(map.size()) && cell < 81; ++cell) {
        if (map[cell] == house.index) cells.push_back(cell);
      }
      break;
    }
    case HintHouseType::diagonal:
      // The main diagonal steps by 10 (0, 10, ... 80), the other by 8 from the top right corner
      // (8, 16, ... 72).
      for (int i = 0; i < 9; ++i) cells.push_back(house.index == 0 ? 10 * i : 8 * i + 8);
      break;
  }
  return cells;
}

HintHouseType BoardGeometry::kindOfUnit(int unit) {
  if (unit < kFirstCol) return HintHouseType::row;
  if (unit < kFirstBox) return HintHouseType::col;
  if (unit >= kFirstDiagonal) return HintHouseType::diagonal;
  return HintHouseType::box;
}

HintHouse BoardGeometry::houseOfUnit(int unit) {
  // Indexed by the value of HintHouseType, so both orders must agree: unit 20 is a box, and 20 -
  // 18 gives index 2.
  static constexpr int firsts[] = {kFirstRow, kFirstCol, kFirstBox, kFirstDiagonal};
  HintHouseType kind = kindOfUnit(unit);
  return {kind, unit - firsts[static_cast<int>(kind)]};
}

}  // namespace puzzle
