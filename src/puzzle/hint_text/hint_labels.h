#pragma once

#include <QString>
#include <QStringList>

#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"

class AppLocalizations;

namespace puzzle {

// Names of the parts of a hint in the catalog's language.

// The cell label with row and column counted from 1 (r1c1 for cell 0 in English).
QString displayCellLabel(const AppLocalizations &l10n, int cell);

// The choice word of a house: "row", "column", "box" or "group" (by map type),
// "mainDiagonal" or "antiDiagonal".
QString houseKind(HintHouse house, SudokuMapType mapType);

QString houseLabel(const AppLocalizations &l10n, HintHouse house, SudokuMapType mapType);

// The catalog text of a technique id; unknown ids give the unknown-technique text.
QString techniqueLabel(const AppLocalizations &l10n, int id, SudokuMapType mapType);

// Items joined into one "a, b and c" or "a, b, or c" text; empty for no item.
QString andList(const AppLocalizations &l10n, const QStringList &items);
QString orList(const AppLocalizations &l10n, const QStringList &items);

// "group" on irregular maps, else "box".
QString regionKindWord(SudokuMapType mapType);

}  // namespace puzzle
