#pragma once

#include <QString>

#include "puzzle/core/puzzle_types.h"

class AppLocalizations;
class QObject;

namespace screens::detail {

// The names the album pages show, from the catalog.
QString difficultyLabel(const AppLocalizations &l10n, puzzle::SudokuDifficulty difficulty);
QString variantLabel(const AppLocalizations &l10n, puzzle::SudokuMapType map,
                     puzzle::SudokuAdjType adj);
// The same for the catalog of the place; empty without one.
QString difficultyLabel(const QObject *place, puzzle::SudokuDifficulty difficulty);

}  // namespace screens::detail
