#pragma once

#include <array>
#include <vector>

#include "puzzle/core/hint_model.h"

namespace puzzle {

// The houses of one board (rows, columns, groups and, on X boards, both diagonals)
// and every cell's peers. Every house table of the program is built from
// forEachUnitCell, so all of them number and fill the units alike.

// A set of cells as bits: bit i is cell i (0..80).
using CellBits = unsigned __int128;

inline constexpr CellBits cellBit(int cell) { return static_cast<CellBits>(1) << cell; }
inline constexpr CellBits kAllCells = (static_cast<CellBits>(1) << 81) - 1;

// The group of a cell on a square board: its three-by-three box.
constexpr int squareGroupOf(int cell) { return 3 * (cell / 27) + (cell % 9) / 3; }
constexpr bool onMainDiagonal(int cell) { return cell / 9 == cell % 9; }
constexpr bool onAntiDiagonal(int cell) { return cell / 9 + cell % 9 == 8; }

class BoardGeometry {
 public:
  // Units 0..8 rows, 9..17 columns, 18..26 groups, 27 main and 28 anti-diagonal.
  static constexpr int kFirstRow = 0, kFirstCol = 9, kFirstBox = 18, kFirstDiagonal = 27;
  static constexpr int kMaxUnits = 29;
  static constexpr int unitCountOf(bool isX) { return isX ? kMaxUnits : kFirstDiagonal; }

  // Calls visit(unit, cell) for every cell of every unit: cells ascending, and the units
  // of one cell ascending, so each unit's cells come out ascending. groupOf(cell) outside
  // 0..8 leaves the cell out of every group.
  template <class GroupOf, class Visit>
  static constexpr void forEachUnitCell(GroupOf &&groupOf, bool isX, Visit &&visit) {
    for (int cell = 0; cell < 81; ++cell) {
      visit(kFirstRow + cell / 9, cell);
      visit(kFirstCol + cell % 9, cell);
      const int group = groupOf(cell);
      if (group >= 0 && group < 9) visit(kFirstBox + group, cell);
      if (isX && onMainDiagonal(cell)) visit(kFirstDiagonal, cell);
      if (isX && onAntiDiagonal(cell)) visit(kFirstDiagonal + 1, cell);
    }
  }

  // Groups are not checked: a group may hold any number of cells, and cells past the end
  // of the map or with a group outside 0..8 lie in none.
  BoardGeometry(std::vector<int> groupMap, bool isX);

  const std::vector<int> &groupMap() const { return groupMap_; }
  bool isX() const { return isX_; }
  const std::vector<std::vector<int>> &units() const { return units_; }
  int unitCount() const { return static_cast<int>(units_.size()); }
  // Ascending unit numbers holding the cell.
  const std::vector<int> &unitsOf(int cell) const { return unitsOf_[cell]; }
  // Each cell's peers, unit by unit in unit order, each peer once at its first unit.
  const std::vector<std::vector<int>> &peers() const { return peers_; }
  CellBits peerBits(int cell) const { return peerBits_[cell]; }
  CellBits unitBits(int unit) const { return unitBits_[unit]; }

  bool sees(int a, int b) const;
  std::vector<HintHouse> sharedHouses(int a, int b) const;
  std::vector<HintHouse> sharedHousesOfAll(const std::vector<int> &cells) const;
  std::vector<int> cellsOf(HintHouse house) const;

  static HintHouseType kindOfUnit(int unit);
  static HintHouse houseOfUnit(int unit);

 private:
  std::vector<int> groupMap_;
  bool isX_;
  std::vector<std::vector<int>> units_;
  std::array<std::vector<int>, 81> unitsOf_;
  std::vector<std::vector<int>> peers_;
  std::array<CellBits, 81> peerBits_{};
  std::array<CellBits, kMaxUnits> unitBits_{};
};

// The group map of a square board: squareGroupOf for every cell.
std::vector<int> squareGroupMap();

}  // namespace puzzle
