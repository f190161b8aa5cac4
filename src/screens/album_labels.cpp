/*
 * Turns difficulties and puzzle variants into display names by asking the localization catalog,
 * which is either passed in or looked up from an object.
 */
#include "screens/album_labels.h"

#include "l10n/app_localizations.h"
#include "util/puzzle_labels.h"

namespace screens::detail {

using puzzle::SudokuAdjType;
using puzzle::SudokuDifficulty;
using puzzle::SudokuMapType;

QString difficultyLabel(const AppLocalizations &l10n, SudokuDifficulty difficulty) {
  return util::localized(l10n, difficulty);
}

QString variantLabel(const AppLocalizations &l10n, SudokuMapType map, SudokuAdjType adj) {
  // A variant without a localized name gives an empty string.
  return util::localizedVariant(l10n, map, adj).value_or(QString());
}

QString difficultyLabel(const QObject *place, SudokuDifficulty difficulty) {
  const AppLocalizations *l10n = AppLocalizations::of(place);
  return l10n ? difficultyLabel(*l10n, difficulty) : QString();
}

}  // namespace screens::detail
