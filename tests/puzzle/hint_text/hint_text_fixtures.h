#pragma once

#include <QLocale>
#include <QString>

#include <map>
#include <memory>
#include <string>

#include "l10n/app_localizations.h"
#include "puzzle/core/hint_model.h"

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

}  // namespace hint_text_fixtures

// Readable failures for texts.
inline void PrintTo(const QString &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}
