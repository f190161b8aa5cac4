#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "generation/queue_archive.h"

namespace engine {

// A key shared by a puzzle and all its images under the eight symmetries of the square
// and any relabelling of digits: the smallest text of given pattern, relabelled clues and
// groups over the symmetries.
std::string puzzleIdentity(const Grid &clues, const BoardHouses::GroupMap &groups);
std::string puzzleIdentity(const ArchiveGame &game);

}  // namespace engine
