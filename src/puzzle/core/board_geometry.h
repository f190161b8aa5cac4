#pragma once

#include <memory>
#include <vector>

#include "puzzle/core/hint_model.h"

// The houses of one board (rows, columns, groups and, on X boards, both diagonals)
// and every cell's peers.

struct BoardUnit {
  std::vector<int> cells;
};

class BoardGeometry {
 public:
  // Units 0..8 rows, 9..17 columns, 18..26 groups, 27 main and 28 anti-diagonal.
  static constexpr int kFirstRow = 0, kFirstCol = 9, kFirstBox = 18, kFirstDiagonal = 27;

  BoardGeometry(std::shared_ptr<const std::vector<int>> groupMap, bool isX);
  BoardGeometry(const std::vector<int> &groupMap, bool isX);

  const std::vector<int> &groupMap() const { return *groupMap_; }
  bool isX() const { return isX_; }
  const std::vector<BoardUnit> &units() const { return units_; }
  const std::vector<std::vector<int>> &peers() const { return peers_; }
  int unitCount() const { return static_cast<int>(units_.size()); }

  bool sees(int a, int b) const;
  std::vector<HintHouse> sharedHouses(int a, int b) const;
  std::vector<HintHouse> sharedHousesOfAll(const std::vector<int> &cells) const;
  std::vector<int> cellsOf(HintHouse house) const;
  std::vector<std::vector<int>> unitCells() const;

  static HintHouseType kindOfUnit(int unit);
  static HintHouse houseOfUnit(int unit);

 private:
  std::shared_ptr<const std::vector<int>> groupMap_;
  bool isX_;
  std::vector<BoardUnit> units_;
  std::vector<std::vector<int>> peers_;
  std::vector<std::vector<bool>> seesTable_;
};

// The box map of a square board: group = 3 * (row / 3) + column / 3.
std::vector<int> squareGroupMap();
