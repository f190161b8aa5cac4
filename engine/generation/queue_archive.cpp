/*
 * Turns games into a flat byte layout and back. The writer stores what it is given without checks;
 * the reader tests the header and exact length first, then checks each fixed-size record, and one
 * bad record rejects the whole archive. Both directions spell out the byte order, so a layout
 * change must reach both of them and kGameSize.
 */
#include "generation/queue_archive.h"

#include <cstring>

#include "puzzle/core/puzzle_types.h"

namespace engine {

using namespace puzzle;

namespace queue_archive {
namespace {

constexpr char kMagic[4] = {'G', 'R', 'V', 'Q'};
constexpr size_t kHeaderSize = 12;

// Shifting writes the low byte first whatever the host's byte order: 1 becomes 1, 0, 0, 0.
void putU32(std::vector<uint8_t> &out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t getU32(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The caller must provide kGameSize readable bytes at p. The offsets follow from the field sizes:
// solution at 3, groups at 3 + 81 = 84, colours at 84 + 81 = 165.
std::optional<ArchiveGame> readGame(const uint8_t *p) {
  ArchiveGame game;
  game.mapType = p[0];
  game.adjType = p[1];
  game.difficulty = p[2];
  if (!isMapTypeCode(game.mapType) || !isAdjTypeCode(game.adjType) || game.difficulty > 9)
    return std::nullopt;
  int32_t groups[81];
  for (int cell = 0; cell < 81; ++cell) {
    uint8_t packed = p[3 + cell];
    // The low four bits must be a digit 1 to 9 and only the given flag may stand above them: 0x15
    // is a given 5, while 0x25 and 0x1A are refused.
    if ((packed & 0x0F) < 1 || (packed & 0x0F) > 9 || packed > 0x1F) return std::nullopt;
    game.solution[cell] = static_cast<int8_t>(packed & 0x0F);
    game.given[cell] = (packed & 0x10) != 0;
    groups[cell] = p[84 + cell];
  }
  // Group bytes can hold up to 255, so they are checked before the conversion and before anything
  // uses them as groups.
  if (!hasNineGroupsOfNine(groups)) return std::nullopt;
  game.groups = toGroupMap(groups);
  if (game.mapType == 0 && game.groups != boxGroupMap()) return std::nullopt;
  for (int g = 0; g < 9; ++g) game.colours[g] = p[165 + g];
  if (!coloursFit(game.groups, game.colours)) return std::nullopt;
  if (!isValidSolution(BoardHouses(game.groups, game.adjType == 1), game.solution))
    return std::nullopt;
  return game;
}

}  // namespace

std::vector<uint8_t> encode(const std::vector<ArchiveGame> &games) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  putU32(out, kVersion);
  putU32(out, static_cast<uint32_t>(games.size()));
  for (const ArchiveGame &game : games) {
    out.push_back(static_cast<uint8_t>(game.mapType));
    out.push_back(static_cast<uint8_t>(game.adjType));
    out.push_back(static_cast<uint8_t>(game.difficulty));
    for (int cell = 0; cell < 81; ++cell)
      out.push_back(static_cast<uint8_t>(game.solution[cell] | (game.given[cell] ? 0x10 : 0)));
    for (int cell = 0; cell < 81; ++cell) out.push_back(static_cast<uint8_t>(game.groups[cell]));
    for (int colour : game.colours) out.push_back(static_cast<uint8_t>(colour));
  }
  return out;
}

std::optional<std::vector<ArchiveGame>> decode(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0) return std::nullopt;
  if (getU32(bytes.data() + 4) != kVersion) return std::nullopt;
  // Held in 64 bits so that the product with kGameSize below cannot wrap, even for the largest
  // 32-bit count.
  uint64_t count = getU32(bytes.data() + 8);
  // An exact match ties the count to bytes really present before it sizes the reserve and drives
  // the reads: two games need 12 + 2 * 174 = 360 bytes.
  if (bytes.size() != kHeaderSize + count * kGameSize) return std::nullopt;
  std::vector<ArchiveGame> games;
  games.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    auto game = readGame(bytes.data() + kHeaderSize + i * kGameSize);
    if (!game) return std::nullopt;
    games.push_back(*game);
  }
  return games;
}

}  // namespace queue_archive

}  // namespace engine
