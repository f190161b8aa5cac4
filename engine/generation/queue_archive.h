#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "generation/board_houses.h"
#include "generation/grid_filler.h"
#include "generation/group_colouring.h"

namespace engine {

using namespace puzzle;

// One packaged game: its kind, solution, which cells are given, groups and colours.
struct ArchiveGame {
  int32_t mapType = 0;
  int32_t adjType = 0;
  int32_t difficulty = 0;
  Grid solution{};
  std::array<bool, 81> given{};
  BoardHouses::GroupMap groups{};
  GroupColours colours{};

  bool operator==(const ArchiveGame &) const = default;
};

// The inflated archive: the magic "GRVQ", 32-bit little-endian version and game count,
// then per game one byte each of map, adjacency and difficulty code, 81 bytes of solution
// digit plus 16 for a given, 81 group indices and 9 colours.
namespace queue_archive {
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kGameSize = 3 + 81 + 81 + 9;

std::vector<uint8_t> encode(const std::vector<ArchiveGame> &games);
// Nothing when the bytes are truncated, too long or hold a game that is not sound.
std::optional<std::vector<ArchiveGame>> decode(std::span<const uint8_t> bytes);
}  // namespace queue_archive

}  // namespace engine
