#pragma once

#include <array>
#include <bit>
#include <span>
#include <vector>

// Small helpers over candidate masks (bit d for digit d) and combinations.
namespace solver {

// Candidate masks fit ten bits; a table beats the library call on baseline x86-64.
inline constexpr std::array<unsigned char, 1024> kMaskBits = [] {
  std::array<unsigned char, 1024> bits{};
  for (int m = 1; m < 1024; ++m) bits[m] = static_cast<unsigned char>(bits[m >> 1] + (m & 1));
  return bits;
}();

namespace detail {

inline int _popcount(int mask) {
  const unsigned m = static_cast<unsigned>(mask);
  return m < 1024 ? kMaskBits[m] : std::popcount(m);
}

inline int _lowestDigit(int mask) {
  return mask ? std::countr_zero(static_cast<unsigned>(mask)) : 0;
}

// The digits of a mask, ascending.
inline std::vector<int> _digits(int mask) {
  std::vector<int> digits;
  for (int d = 1; d <= 9; ++d) {
    if (mask & (1 << d)) digits.push_back(d);
  }
  return digits;
}

}  // namespace detail

// Calls f(digit) for the digits of a mask, ascending, while it returns true.
template <class F>
bool forEachDigit(int mask, F &&f) {
  for (unsigned m = static_cast<unsigned>(mask) & 1022u; m; m &= m - 1) {
    if (!f(std::countr_zero(m))) return false;
  }
  return true;
}

namespace detail {

// Calls f(combination) for every k-element combination of items, in lexicographic order of
// the index tuples, while it returns true. The combination keeps the input order.
template <class T, class F>
bool _combos(std::span<const T> items, int k, F &&f) {
  constexpr int kMax = 16;
  const int n = static_cast<int>(items.size());
  if (k < 0 || k > kMax || n < k) return true;
  std::array<int, kMax> idx{};
  std::array<T, kMax> pick{};
  for (int i = 0; i < k; ++i) idx[i] = i;
  while (true) {
    for (int i = 0; i < k; ++i) pick[i] = items[idx[i]];
    if (!f(std::span<const T>(pick.data(), k))) return false;
    int i = k - 1;
    while (i >= 0 && idx[i] == n - k + i) --i;
    if (i < 0) return true;
    ++idx[i];
    for (int j = i + 1; j < k; ++j) idx[j] = idx[j - 1] + 1;
  }
}

// The k-element combinations as lists, for callers that want them all.
template <class T>
std::vector<std::vector<T>> _allCombos(const std::vector<T> &items, int k) {
  std::vector<std::vector<T>> out;
  _combos<T>(std::span<const T>(items), k, [&](std::span<const T> c) {
    out.emplace_back(c.begin(), c.end());
    return true;
  });
  return out;
}

}  // namespace detail

}  // namespace solver
