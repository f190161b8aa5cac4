/*
 * Stores group layouts as zlib-compressed data and reads them back. The raw form is a 12-byte
 * header of magic, version and count, followed by 81 bytes per layout, one group number for each
 * cell. encode writes what it is given, while decode drops layouts that are not nine connected
 * groups of nine.
 */
#include "generation/group_map_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "generation/zlib_bytes.h"

namespace engine {

namespace group_map_file {
namespace {

constexpr char kMagic[4] = {'G', 'R', 'V', 'M'};

void putU32(std::vector<uint8_t> &out, uint32_t v) {
  // The lowest byte goes first on every platform: 258 becomes 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t getU32(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

const std::vector<std::string> &fileNames() {
  static const std::vector<std::string> names = {
      "mir01.z",      "mir02.z",      "mir03.z",      "mir04.z",      "mir05.z",
      "mir06.z",      "mir07.z",      "mir08.z",      "mir09.z",      "mir10.z",
      "rot_2grp01.z", "rot_3grp01.z", "rot_3grp02.z", "rot_3grp03.z", "rot_3grp04.z"};
  return names;
}

std::vector<uint8_t> encode(const std::vector<BoardHouses::GroupMap> &layouts) {
  std::vector<uint8_t> raw(kMagic, kMagic + 4);
  putU32(raw, kVersion);
  putU32(raw, static_cast<uint32_t>(layouts.size()));
  for (const auto &layout : layouts) {
    for (int8_t g : layout) raw.push_back(static_cast<uint8_t>(g));
  }
  return zlibCompress(raw);
}

std::vector<BoardHouses::GroupMap> decode(std::span<const uint8_t> fileBytes) {
  auto raw = zlibInflate(fileBytes, 16u << 20);
  // The length is tested before the magic and the two header numbers are read, as those reads need
  // all 12 bytes.
  if (!raw || raw->size() < 12 || std::memcmp(raw->data(), kMagic, 4) != 0) return {};
  if (getU32(raw->data() + 4) != kVersion) return {};
  // Held in 64 bits so that count * 81 cannot wrap and let a false count pass the size test. Two
  // layouts need exactly 174 bytes.
  uint64_t count = getU32(raw->data() + 8);
  if (raw->size() != 12 + count * 81) return {};
  std::vector<BoardHouses::GroupMap> layouts;
  for (uint64_t i = 0; i < count; ++i) {
    BoardHouses::GroupMap layout{};
    const uint8_t *p = raw->data() + 12 + i * 81;
    bool inRange = true;
    for (int cell = 0; cell < 81; ++cell) {
      // Tests the raw byte, because one above 127 would turn negative once narrowed to int8_t.
      inRange = inRange && p[cell] < 9;
      layout[cell] = static_cast<int8_t>(p[cell]);
    }
    // A bad layout is skipped on its own and the others are kept.
    if (inRange && isConnectedGroupMap(layout)) layouts.push_back(layout);
  }
  return layouts;
}

std::vector<BoardHouses::GroupMap> readFolder(const std::string &folder) {
  std::vector<BoardHouses::GroupMap> all;
  for (const std::string &name : fileNames()) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    // A file that cannot be opened is passed over, and one that does not decode adds nothing, so
    // the result may be empty.
    if (!in) continue;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    auto layouts = decode(bytes);
    all.insert(all.end(), layouts.begin(), layouts.end());
  }
  return all;
}

}  // namespace group_map_file

}  // namespace engine
