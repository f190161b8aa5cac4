#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

#include "models/saved_game.h"

namespace models {

// 162 digits: the clue labels and then the region labels of the smallest of the eight
// symmetric readings, digits and regions numbered in order of first appearance. Equal for
// puzzles that differ by a symmetry of the square and a relabelling of digits and regions.
// None for a state that is not whole, has a group outside 0..8, a given clue outside 1..9,
// or no clue at all.
std::optional<QString> puzzleIdentity(std::span<const uint8_t> bytes);

// Any trace of play or import: an origin, undo or redo steps, a win, hints, a check error,
// or entries on the board. Play time and the switches alone do not count.
bool hasPlayerHistory(const SavedGame &game);

namespace detail {

// An open cell holds a digit, pencil marks or shows its candidates; true for bytes that
// are not a whole state.
bool boardHasEntries(std::span<const uint8_t> bytes);

}  // namespace detail

}  // namespace models
