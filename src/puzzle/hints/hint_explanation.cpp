/*
 * Supplies the one shared explanation without text or steps, built on the first call and handed
 * out by reference afterwards.
 */
#include "puzzle/hints/hint_explanation.h"

namespace puzzle {

const HintExplanation &HintExplanation::empty() {
  static const HintExplanation instance;
  return instance;
}

}  // namespace puzzle
