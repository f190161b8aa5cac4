#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// A small deterministic generator (splitmix64): the same seed gives the same sequence on
// every platform and standard library, so a seeded harvest is reproducible.
class RandomSource {
 public:
  explicit RandomSource(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [0, n); n must be positive.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

  template <typename T>
  void shuffle(std::vector<T> &items) {
    for (int i = static_cast<int>(items.size()) - 1; i > 0; --i)
      std::swap(items[i], items[below(i + 1)]);
  }

 private:
  uint64_t state_;
};

}  // namespace engine
