#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "cell_patch.h"

namespace grivelle::ocr {

// A small fully connected network: patch -> two ReLU layers -> ten classes, where class 0 is
// "not a digit" and classes 1..9 are the digits.
struct DigitNetworkShape {
  static constexpr int kInputs = kPatchSide * kPatchSide;
  static constexpr int kHidden1 = 128;
  static constexpr int kHidden2 = 64;
  static constexpr int kClasses = 10;
  // Weights row by row (one row per output), then the biases, layer after layer.
  static constexpr std::size_t kWeightCount = std::size_t{kHidden1} * (kInputs + 1) +
                                              std::size_t{kHidden2} * (kHidden1 + 1) +
                                              std::size_t{kClasses} * (kHidden2 + 1);
};

// Class probabilities of one patch under the given weights.
inline std::array<float, DigitNetworkShape::kClasses> digitProbabilities(const float *weights,
                                                                         const DigitPatch &patch) {
  using S = DigitNetworkShape;
  auto layer = [&weights](const float *in, int inCount, float *out, int outCount, bool relu) {
    const float *w = weights;
    const float *b = weights + std::size_t(outCount) * inCount;
    for (int o = 0; o < outCount; ++o) {
      float sum = b[o];
      const float *row = w + std::size_t(o) * inCount;
      for (int i = 0; i < inCount; ++i) sum += row[i] * in[i];
      out[o] = relu ? std::max(0.0f, sum) : sum;
    }
    weights += std::size_t(outCount) * (inCount + 1);
  };
  std::array<float, S::kHidden1> h1{};
  std::array<float, S::kHidden2> h2{};
  std::array<float, S::kClasses> out{};
  layer(patch.data(), S::kInputs, h1.data(), S::kHidden1, true);
  layer(h1.data(), S::kHidden1, h2.data(), S::kHidden2, true);
  layer(h2.data(), S::kHidden2, out.data(), S::kClasses, false);
  const float top = *std::max_element(out.begin(), out.end());
  float total = 0.0f;
  for (float &v : out) total += (v = std::exp(v - top));
  for (float &v : out) v /= total;
  return out;
}

}  // namespace grivelle::ocr
