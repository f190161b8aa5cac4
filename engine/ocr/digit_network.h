#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "cell_patch.h"

namespace grivelle::ocr {

// A small fully connected network: patch -> two ReLU layers -> eleven classes, where class 0 is
// "not a digit", classes 1..9 are the printed digits and class 10 is the player's handwriting
// (a digit or candidate marks).
struct DigitNetworkShape {
  static constexpr int kInputs = kPatchSide * kPatchSide;
  static constexpr int kHidden1 = 128;
  static constexpr int kHidden2 = 64;
  static constexpr int kClasses = 11;
  static constexpr int kHandwriting = 10;
  // Weights row by row (one row per output), then the biases, layer after layer.
  static constexpr std::size_t kHiddenWeightCount =
      std::size_t{kHidden1} * (kInputs + 1) + std::size_t{kHidden2} * (kHidden1 + 1);
  static constexpr std::size_t kWeightCount =
      kHiddenWeightCount + std::size_t{kClasses} * (kHidden2 + 1);
  // The weights of a network without the handwriting class.
  static constexpr std::size_t kPrintOnlyWeightCount =
      kHiddenWeightCount + std::size_t{kClasses - 1} * (kHidden2 + 1);
};

// Weights without the handwriting class given one, started as a copy of "not a digit" that is
// far less likely, so the network reads as before until it is trained on handwriting.
inline std::vector<float> withHandwritingClass(const std::vector<float> &printOnly) {
  using S = DigitNetworkShape;
  if (printOnly.size() != S::kPrintOnlyWeightCount) return printOnly;
  constexpr std::size_t kRow = S::kHidden2, kOldRows = (S::kClasses - 1) * kRow;
  std::vector<float> out(printOnly.begin(), printOnly.begin() + S::kHiddenWeightCount);
  const auto rows = printOnly.begin() + S::kHiddenWeightCount;
  out.insert(out.end(), rows, rows + kOldRows);
  out.insert(out.end(), rows, rows + kRow);  // the handwriting row, from class 0's
  const auto biases = rows + kOldRows;
  out.insert(out.end(), biases, biases + (S::kClasses - 1));
  out.push_back(*biases - 6.0f);
  return out;
}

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
