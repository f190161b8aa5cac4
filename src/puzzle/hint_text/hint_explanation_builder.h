#pragma once

#include <functional>
#include <vector>

#include "puzzle/hints/hint_explanation.h"
#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"

class AppLocalizations;

namespace puzzle {

// Cell to the digits that no peer of the cell holds in the live game.
using NaturalCandidatesFn = std::function<std::vector<int>(int cell)>;
// Cell to its group index in the live game (-1 when unknown).
using RegionFn = std::function<int(int cell)>;

// The step-by-step explanation of an empty rectangle, a subset, a forcing net or a chain;
// the empty explanation for every other hint. With hint arrows on, link beats name the
// colour of their arrow and mark the colour word's span.
HintExplanation buildExplanation(const AppLocalizations &l10n, const HintTechnique &technique,
                                 const NaturalCandidatesFn &naturalCandidates,
                                 const RegionFn &regionOf, SudokuMapType mapType, bool hintArrows);

}  // namespace puzzle
