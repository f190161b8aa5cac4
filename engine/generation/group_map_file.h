#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "generation/board_houses.h"

namespace engine {

using namespace puzzle;

// Group-map files: a zlib stream of the magic "GRVM", a 32-bit little-endian version and
// layout count, then 81 group indices (one byte each) per layout.
namespace group_map_file {
inline constexpr uint32_t kVersion = 1;

// The fifteen file names, in installation order.
const std::vector<std::string> &fileNames();

std::vector<uint8_t> encode(const std::vector<BoardHouses::GroupMap> &layouts);
// The valid layouts of a file's bytes; empty when the bytes are not such a file.
std::vector<BoardHouses::GroupMap> decode(std::span<const uint8_t> fileBytes);
// Every valid layout of the fifteen files in `folder`; missing or broken files are skipped.
std::vector<BoardHouses::GroupMap> readFolder(const std::string &folder);
}  // namespace group_map_file

}  // namespace engine
