#pragma once

#include "cell_patch.h"

namespace grivelle::ocr {

struct DigitGuess {
  int digit = 0;  // 1..9, or 0 for no digit
  float confidence = 0.0f;
};

// Trained network weights and the confidence below which a cell reads as unsure.
struct DigitModel {
  const float *weights = nullptr;
  float minConfidence = 0.5f;
};

// The weights compiled into the library.
DigitModel compiledDigitModel();

// The digit a patch shows under the model.
DigitGuess classifyDigit(const DigitPatch &patch, const DigitModel &model = compiledDigitModel());

// The digit, or 0 when the classifier is unsure or sees no digit.
int readDigit(const DigitPatch &patch, const DigitModel &model = compiledDigitModel());

}  // namespace grivelle::ocr
