#pragma once

#include <QString>

#include <optional>

#include "import/importer.h"
#include "l10n/app_localizations.h"
#include "puzzle/core/puzzle_types.h"

namespace screens::detail {

// Catalog texts for the puzzle vocabulary the import and share pages show.
QString difficultyLabel(const AppLocalizations &l10n, puzzle::SudokuDifficulty difficulty);
// Empty for a combination outside the four variants.
QString localizedVariant(const AppLocalizations &l10n, puzzle::SudokuMapType map,
                         puzzle::SudokuAdjType adj);
std::optional<QString> solveLevelLabel(const AppLocalizations &l10n, int level);
QString importDifficultyLabel(const AppLocalizations &l10n, puzzle::SudokuDifficulty difficulty,
                              int solveLevel);
QString importFormatLabel(const AppLocalizations &l10n, const QString &format);
QString refusalLabel(const AppLocalizations &l10n, import::ImportRefusal refusal);

}  // namespace screens::detail
