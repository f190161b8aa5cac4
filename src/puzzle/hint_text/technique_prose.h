#pragma once

#include <QString>

#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"

class AppLocalizations;

namespace puzzle {

// One paragraph on a technique hint: the pattern, where it lies and what it places or
// erases; a fallback text when the hint lacks what the technique's message names.
QString techniqueProse(const AppLocalizations &l10n, const HintTechnique &technique,
                       SudokuMapType mapType);

}  // namespace puzzle
