#include "digit_classifier.h"

#include "digit_network.h"

namespace grivelle::ocr {
namespace {

#include "digit_weights.inc"

static_assert(sizeof(kDigitWeights) / sizeof(float) == DigitNetworkShape::kWeightCount,
              "trained weights do not match the network shape");

// Below an even chance the cell reads as unsure; on held-out faces this keeps wrong and
// missed digits about level, and each photo fold's training cells chose it too.
constexpr float kMinConfidence = 0.5f;

}  // namespace

DigitModel compiledDigitModel() { return {kDigitWeights, kMinConfidence}; }

DigitGuess classifyDigit(const DigitPatch &patch, const DigitModel &model) {
  const auto p = digitProbabilities(model.weights, patch);
  int best = 0;
  for (int c = 1; c < DigitNetworkShape::kClasses; ++c) {
    if (p[c] > p[best]) best = c;
  }
  return {best, p[best]};
}

int readDigit(const DigitPatch &patch, const DigitModel &model) {
  const DigitGuess guess = classifyDigit(patch, model);
  return guess.confidence >= model.minConfidence ? guess.digit : 0;
}

}  // namespace grivelle::ocr
