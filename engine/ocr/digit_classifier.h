#pragma once

#include "cell_patch.h"

namespace grivelle::ocr {

struct DigitGuess {
  int digit = 0;  // 1..9, or 0 for no digit
  float confidence = 0.0f;
};

// The digit a patch shows under the trained weights compiled into the library.
DigitGuess classifyDigit(const DigitPatch &patch);

// The digit, or 0 when the classifier is unsure or sees no digit.
int readDigit(const DigitPatch &patch);

}  // namespace grivelle::ocr
