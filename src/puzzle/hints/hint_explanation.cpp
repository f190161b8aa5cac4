#include "puzzle/hints/hint_explanation.h"

const HintExplanation &HintExplanation::empty() {
  static const HintExplanation instance;
  return instance;
}
