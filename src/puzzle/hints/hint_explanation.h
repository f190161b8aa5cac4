#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "puzzle/core/hint_model.h"

namespace puzzle {

// One beat of a hint's step-by-step explanation. Offsets count UTF-16 code units.
struct ExplanationStep {
  QString text;
  std::optional<LinkColor> color;
  int colorStart = 0;
  int colorEnd = 0;
  int arrowCount = 0;
  std::vector<HintCandidate> highlight;
  bool showsEliminations = false;

  bool operator==(const ExplanationStep &) const = default;
};

struct HintExplanation {
  QString summary;
  std::vector<ExplanationStep> steps;

  bool needsShowMe() const { return steps.size() >= 2; }
  bool operator==(const HintExplanation &) const = default;

  // The shared empty explanation: no summary, no beats.
  static const HintExplanation &empty();
};

}  // namespace puzzle
