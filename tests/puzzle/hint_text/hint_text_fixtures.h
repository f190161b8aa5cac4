#pragma once

#include <QLocale>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "l10n/app_localizations.h"
#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"
#include "puzzle/solver/candidate_grid.h"

namespace hint_text_fixtures {

using namespace puzzle;

// One catalog per language for the whole test program.
inline const AppLocalizations &catalog(const std::string &language) {
  static std::map<std::string, std::unique_ptr<AppLocalizations>> catalogs;
  auto &slot = catalogs[language];
  if (!slot) slot = lookupAppLocalizations(QLocale(QString::fromStdString(language)));
  return *slot;
}

inline const AppLocalizations &en() { return catalog("en"); }

// A candidate named as on screen: row and column counted from 1.
inline HintCandidate rc(int row, int column, int digit) {
  return {(row - 1) * 9 + (column - 1), digit};
}

inline HintHouse row(int index) { return {HintHouseType::row, index}; }
inline HintHouse col(int index) { return {HintHouseType::col, index}; }
inline HintHouse box(int index) { return {HintHouseType::box, index}; }
inline HintHouse diagonal(int index) { return {HintHouseType::diagonal, index}; }

inline HintStep erase(HintCandidate target) { return HintStep{{}, target}; }

// A grid as a game: every placed digit a given, every other cell open, holding its digit of
// `solution` when one is given.
inline GameCells gameOf(const solver::CandidateGrid &grid, const std::vector<int> &solution = {}) {
  GameCells cells;
  for (int cell = 0; cell < kCellCount; ++cell) {
    CellData data;
    data.row = cell / 9;
    data.col = cell % 9;
    data.group = grid.groupOf(cell);
    data.given = grid.value(cell) ? 1 : 0;
    data.solution = grid.value(cell) || solution.empty() ? grid.value(cell) : solution[cell];
    cells[cell] = data;
  }
  return cells;
}

}  // namespace hint_text_fixtures

// Readable failures for texts.
inline void PrintTo(const QString &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}
