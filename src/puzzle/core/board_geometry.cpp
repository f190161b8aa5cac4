#include "puzzle/core/board_geometry.h"

#include <algorithm>

namespace {

bool onMainDiagonal(int cell) { return cell / 9 == cell % 9; }
bool onAntiDiagonal(int cell) { return cell / 9 + cell % 9 == 8; }

}  // namespace

std::vector<int> squareGroupMap() {
  std::vector<int> map(81);
  for (int cell = 0; cell < 81; ++cell) map[cell] = 3 * (cell / 27) + (cell % 9) / 3;
  return map;
}

BoardGeometry::BoardGeometry(const std::vector<int> &groupMap, bool isX)
    : BoardGeometry(std::make_shared<const std::vector<int>>(groupMap), isX) {}

BoardGeometry::BoardGeometry(std::shared_ptr<const std::vector<int>> groupMap, bool isX)
    : groupMap_(std::move(groupMap)), isX_(isX) {
  const std::vector<int> &map = *groupMap_;
  for (int r = 0; r < 9; ++r) {
    BoardUnit u;
    for (int c = 0; c < 9; ++c) u.cells.push_back(r * 9 + c);
    units_.push_back(std::move(u));
  }
  for (int c = 0; c < 9; ++c) {
    BoardUnit u;
    for (int r = 0; r < 9; ++r) u.cells.push_back(c + r * 9);
    units_.push_back(std::move(u));
  }
  for (int g = 0; g < 9; ++g) {
    BoardUnit u;
    for (int cell = 0; cell < static_cast<int>(map.size()) && cell < 81; ++cell) {
      if (map[cell] == g) u.cells.push_back(cell);
    }
    units_.push_back(std::move(u));
  }
  if (isX_) {
    BoardUnit mainDiag, antiDiag;
    for (int i = 0; i < 9; ++i) {
      mainDiag.cells.push_back(10 * i);
      antiDiag.cells.push_back(8 * i + 8);
    }
    units_.push_back(std::move(mainDiag));
    units_.push_back(std::move(antiDiag));
  }

  peers_.assign(81, {});
  seesTable_.assign(81, std::vector<bool>(81, false));
  for (const BoardUnit &unit : units_) {
    for (int b : unit.cells) {
      for (int other : unit.cells) {
        if (other == b || seesTable_[b][other]) continue;
        seesTable_[b][other] = true;
        peers_[b].push_back(other);
      }
    }
  }
}

bool BoardGeometry::sees(int a, int b) const {
  if (a < 0 || a >= 81 || b < 0 || b >= 81) return false;
  return seesTable_[a][b];
}

std::vector<HintHouse> BoardGeometry::sharedHouses(int a, int b) const {
  return sharedHousesOfAll({a, b});
}

std::vector<HintHouse> BoardGeometry::sharedHousesOfAll(const std::vector<int> &cells) const {
  std::vector<HintHouse> houses;
  if (cells.empty()) return houses;
  const std::vector<int> &map = *groupMap_;
  const int first = cells.front();
  auto all = [&](auto pred) { return std::all_of(cells.begin(), cells.end(), pred); };
  if (all([&](int c) { return c / 9 == first / 9; })) houses.push_back({HintHouseType::row, first / 9});
  if (all([&](int c) { return c % 9 == first % 9; })) houses.push_back({HintHouseType::col, first % 9});
  if (all([&](int c) { return map[c] == map[first]; })) houses.push_back({HintHouseType::box, map[first]});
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
      const std::vector<int> &map = *groupMap_;
      for (int cell = 0; cell < static_cast<int>(map.size()) && cell < 81; ++cell) {
        if (map[cell] == house.index) cells.push_back(cell);
      }
      break;
    }
    case HintHouseType::diagonal:
      for (int i = 0; i < 9; ++i) cells.push_back(house.index == 0 ? 10 * i : 8 * i + 8);
      break;
  }
  return cells;
}

std::vector<std::vector<int>> BoardGeometry::unitCells() const {
  std::vector<std::vector<int>> result;
  result.reserve(units_.size());
  for (const BoardUnit &u : units_) result.push_back(u.cells);
  return result;
}

HintHouseType BoardGeometry::kindOfUnit(int unit) {
  if (unit < kFirstCol) return HintHouseType::row;
  if (unit < kFirstBox) return HintHouseType::col;
  if (unit >= kFirstDiagonal) return HintHouseType::diagonal;
  return HintHouseType::box;
}

HintHouse BoardGeometry::houseOfUnit(int unit) {
  static constexpr int firsts[] = {kFirstRow, kFirstCol, kFirstBox, kFirstDiagonal};
  HintHouseType kind = kindOfUnit(unit);
  return {kind, unit - firsts[static_cast<int>(kind)]};
}
