#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "puzzle/core/board_geometry.h"

namespace engine {

using namespace puzzle;

// The units of BoardGeometry packed into small fixed tables for the generator's searches,
// numbered alike. The groups have to be nine of nine.
struct BoardHouses {
  using GroupMap = std::array<int8_t, 81>;

  GroupMap groups{};
  bool isX = false;
  int unitCount = BoardGeometry::unitCountOf(false);
  std::array<std::array<int8_t, 9>, BoardGeometry::kMaxUnits> unitCells{};
  std::array<std::array<int8_t, 5>, 81> cellUnits{};
  std::array<int8_t, 81> cellUnitCount{};

  BoardHouses(const GroupMap &groupMap, bool x);
};

// The box layout of a square board.
BoardHouses::GroupMap boxGroupMap();

// True when every index is 0..8 and each of the nine groups has nine cells.
bool hasNineGroupsOfNine(const int32_t *groups);
// Nine groups of nine whose cells are connected through shared edges.
bool isConnectedGroupMap(const BoardHouses::GroupMap &groups);
BoardHouses::GroupMap toGroupMap(const int32_t *groups);

// The cell that lands on `cell` under one of the eight symmetries of the square:
// bit 2 transposes, bit 1 flips rows, bit 0 flips columns.
int dihedralCell(int symmetry, int cell);

// Pairs of groups that share an edge somewhere: bit h of result[g] set when g touches h.
std::array<uint16_t, 9> groupAdjacency(const BoardHouses::GroupMap &groups);

}  // namespace engine
