#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"
#include "puzzle/hints/hint_explanation.h"

class AppLocalizations;

namespace puzzle {
class PuzzleEngine;
}  // namespace puzzle

namespace widgets {

// The candidates an elimination step erases, each once, in the order first named.
std::vector<puzzle::HintCandidate> distinctTargets(const std::vector<puzzle::HintStep> &steps);

// The subtitle of an elimination step: up to three erased candidates, and how many more.
QString summarizeEliminations(const std::vector<puzzle::HintStep> &steps,
                              const AppLocalizations &l10n);

namespace detail {

// What the hint card's normal body says.
struct HintCardText {
  bool mistake = false;
  QString title;
  std::optional<QString> subtitle;
  QString prose;
  QString applyLabel;
  bool showMe = false;
};

// The texts for a hint; `explanation` is the one built for its technique (unused for a
// mistake).
HintCardText hintCardText(const puzzle::Hint &hint, const puzzle::HintExplanation &explanation,
                          const AppLocalizations &l10n, puzzle::SudokuMapType mapType);

// The card's apply action: restores an erased solution digit, clears a wrong digit,
// places the digit or erases the step's candidates, then dismisses the hint, all as one
// change of the engine.
void applyHint(puzzle::PuzzleEngine &engine);

}  // namespace detail

}  // namespace widgets
