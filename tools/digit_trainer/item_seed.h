#pragma once

#include <cstdint>
#include <string_view>

// The seed of one item's random draws (a render, a photo) from the run's seed, what the draws are
// for and the item's name: the same on every run and machine, whichever thread takes the item.
inline std::uint32_t itemSeed(std::uint32_t seed, std::string_view purpose, std::string_view item) {
  // FNV-1a over the seed's bytes, the purpose and the name, folded to 32 bits.
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(seed >> shift));
  for (const char c : purpose) mix(static_cast<unsigned char>(c));
  mix(0);
  for (const char c : item) mix(static_cast<unsigned char>(c));
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}
