#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

// Whole-buffer zlib streams (RFC 1950).
std::vector<uint8_t> zlibCompress(std::span<const uint8_t> bytes);
// Nothing when the bytes are not one complete zlib stream or inflate past `maxSize`.
std::optional<std::vector<uint8_t>> zlibInflate(std::span<const uint8_t> bytes,
                                                size_t maxSize = 64u << 20);

}  // namespace engine
