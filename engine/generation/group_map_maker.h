#pragma once

#include <atomic>
#include <optional>

#include "generation/board_houses.h"
#include "generation/random_source.h"

namespace engine {

using namespace puzzle;

// The symmetry a generated layout keeps.
enum class LayoutSymmetry { none, mirrorColumns, mirrorDiagonal, halfTurn };

// The cell that `symmetry` maps `cell` to.
int symmetricCell(LayoutSymmetry symmetry, int cell);

// True when the image of every group under `symmetry` is again a group.
bool isSymmetricLayout(const BoardHouses::GroupMap &groups, LayoutSymmetry symmetry);

// A random reshaping of `start` (which must have the symmetry) by `moves` accepted swaps
// of two cells between neighbouring groups, mirrored under the symmetry; every step keeps
// nine connected groups of nine. With `keepGroupOfCentre` the centre cell's group stays.
std::optional<BoardHouses::GroupMap> reshapeLayout(const BoardHouses::GroupMap &start,
                                                   LayoutSymmetry symmetry, RandomSource &rng,
                                                   int moves, bool keepGroupOfCentre);

// True when both the plain and the X board on these groups have complete solutions.
bool admitsSolutions(const BoardHouses::GroupMap &groups, RandomSource &rng,
                     const std::atomic<bool> *cancel = nullptr);

// The layout relabelled so that groups are numbered in order of first cell, taken over
// the eight symmetries of the square; equal for layouts that are images of each other.
BoardHouses::GroupMap canonicalLayout(const BoardHouses::GroupMap &groups);

// The layout under one of the eight symmetries of the square (bit 0 mirrors columns,
// bit 1 rows, bit 2 transposes).
BoardHouses::GroupMap transformedLayout(const BoardHouses::GroupMap &groups, int symmetry);

// A random irregular layout admitting solutions, for when no group-map file can be read.
// Gives up at once when `cancel` is set.
std::optional<BoardHouses::GroupMap> randomIrregularLayout(
    RandomSource &rng, const std::atomic<bool> *cancel = nullptr);

}  // namespace engine
