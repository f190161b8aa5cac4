#pragma once

#include <array>

#include "cell_patch.h"

namespace grivelle::ocr {

struct DigitGuess {
  // 1..9, or 0 for no digit, among the classes but handwriting (whose share is spread over them
  // so a grid without handwriting reads as it would without the class).
  int digit = 0;
  float confidence = 0.0f;
  // The likeliest of the digits 1..9 and its share of their probability.
  int likeliestDigit = 0;
  float digitShare = 0.0f;
  // How likely the mark is the player's handwriting.
  float handwriting = 0.0f;
  // Each digit's share of the probability of the digits 1..9 (index 0 unused).
  std::array<float, 10> digitShares{};
};

// Trained network weights and the confidence below which a cell reads as unsure.
struct DigitModel {
  const float *weights = nullptr;
  float minConfidence = 0.5f;
};

// The weights compiled into the library, for grids read under even light: trained on renders,
// newspaper photos and phone photos of started puzzles, so they know the player's handwriting.
DigitModel compiledFineDigitModel();

// The digit a patch shows under the model.
DigitGuess classifyDigit(const DigitPatch &patch, const DigitModel &model = compiledFineDigitModel());

// The digit, or 0 when the classifier is unsure or sees no digit.
int readDigit(const DigitPatch &patch, const DigitModel &model = compiledFineDigitModel());

}  // namespace grivelle::ocr
