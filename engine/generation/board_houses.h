#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Compact house tables of one board for the bit-board searches: units 0..8 rows, 9..17
// columns, 18..26 groups, 27 and 28 the diagonals of an X board.
struct BoardHouses {
  using GroupMap = std::array<int8_t, 81>;

  GroupMap groups{};
  bool isX = false;
  int unitCount = 27;
  std::array<std::array<int8_t, 9>, 29> unitCells{};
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
