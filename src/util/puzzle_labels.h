#pragma once

#include <QString>
#include <QStringView>

#include <optional>

#include "puzzle/core/puzzle_types.h"

class AppLocalizations;

namespace util {

// Catalog texts for the puzzle vocabulary; every text comes from the given catalog.
QString localized(const AppLocalizations &catalog, puzzle::SudokuDifficulty difficulty);
// The variant's name, or nothing for a combination without one.
std::optional<QString> localizedVariant(const AppLocalizations &catalog,
                                        puzzle::SudokuMapType mapType,
                                        puzzle::SudokuAdjType adjType);
// The word that names the variant inside the game title ("squareX"), or nothing.
std::optional<QString> variantKindWord(puzzle::SudokuMapType mapType,
                                       puzzle::SudokuAdjType adjType);
QString gameTitle(const AppLocalizations &catalog, puzzle::SudokuDifficulty difficulty,
                  puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType);
// The hardest technique a solve level stands for (0 to 16), or nothing outside them.
std::optional<QString> solveLevelLabel(const AppLocalizations &catalog, int level);
// The difficulty, with the technique of the solve level when it has one.
QString importDifficultyLabel(const AppLocalizations &catalog, puzzle::SudokuDifficulty difficulty,
                              int solveLevel);
// The name of a text format by its id (exact comparison); unknown ids get a general one.
QString importFormatLabel(const AppLocalizations &catalog, QStringView formatId);

}  // namespace util
