#pragma once

#include <array>
#include <optional>
#include <vector>

#include "puzzle/core/puzzle_types.h"

namespace puzzle {

class PuzzleEngine;

// Board questions that the hint card asks of the live game while it explains a hint.
namespace hint_overlay {

using GameCells = puzzle::GameCells;

// Digits 1..9, ascending, that no peer of an open cell holds (a given peer holds its
// solution, any other peer the player's digit). Empty for a given, a filled cell or a
// cell without data. Peers are the row, column and group and, on X boards, the
// diagonals through the cell.
std::vector<int> _naturalCandidates(const GameCells &cells, SudokuAdjType adjType, int cell);

// The cell's group, or -1 when the game has no data for the cell.
int regionOf(const GameCells &cells, int cell);

// The same questions of the live game state, as the game screen passes them on.
std::vector<int> _naturalCandidates(const PuzzleEngine &engine, int cell);
int regionOf(const PuzzleEngine &engine, int cell);

}  // namespace hint_overlay

}  // namespace puzzle
