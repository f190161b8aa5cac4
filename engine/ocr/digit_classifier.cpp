#include "digit_classifier.h"

#include <algorithm>

#include "digit_network.h"

namespace grivelle::ocr {
namespace {

#include "fine_digit_weights.inc"

static_assert(sizeof(kFineDigitWeights) / sizeof(float) == DigitNetworkShape::kWeightCount,
              "trained weights do not match the network shape");

// Below an even chance the network doubts a digit: on held-out faces this keeps wrong and missed
// digits about level. The trainer reads every photo fold's weights by it too (the weights
// file's "floor" line).
constexpr float kMinConfidence = 0.5f;

}  // namespace

DigitModel compiledFineDigitModel() { return {kFineDigitWeights, kMinConfidence}; }

DigitGuess classifyDigit(const DigitPatch &patch, const DigitModel &model) {
  const auto p = digitProbabilities(model.weights, patch);
  constexpr int kHand = DigitNetworkShape::kHandwriting;
  int best = 0, likeliest = 1;
  float digits = 0.0f;
  for (int c = 1; c < kHand; ++c) {
    if (p[c] > p[best]) best = c;
    if (p[c] > p[likeliest]) likeliest = c;
    digits += p[c];
  }
  const float notHand = std::max(1e-6f, 1.0f - p[kHand]);
  DigitGuess guess{best, std::min(1.0f, p[best] / notHand), likeliest, 0.0f, p[kHand], {}};
  for (int d = 1; d < kHand; ++d)
    guess.digitShares[d] = std::min(1.0f, p[d] / std::max(1e-6f, digits));
  guess.digitShare = guess.digitShares[likeliest];
  return guess;
}

int readDigit(const DigitPatch &patch, const DigitModel &model) {
  const DigitGuess guess = classifyDigit(patch, model);
  return guess.confidence >= model.minConfidence ? guess.digit : 0;
}

}  // namespace grivelle::ocr
