#include "screens/album_labels.h"

#include "l10n/app_localizations.h"

namespace screens::detail {

using puzzle::SudokuAdjType;
using puzzle::SudokuDifficulty;
using puzzle::SudokuMapType;

QString difficultyLabel(const AppLocalizations &l10n, SudokuDifficulty difficulty) {
  switch (difficulty) {
    case SudokuDifficulty::quickie: return l10n.difficultyQuickie();
    case SudokuDifficulty::easy: return l10n.difficultyEasy();
    case SudokuDifficulty::moderatelyEasy: return l10n.difficultyModeratelyEasy();
    case SudokuDifficulty::moderate: return l10n.difficultyModerate();
    case SudokuDifficulty::moderatelyHard: return l10n.difficultyModeratelyHard();
    case SudokuDifficulty::hard: return l10n.difficultyHard();
    case SudokuDifficulty::vicious: return l10n.difficultyVicious();
    case SudokuDifficulty::fiendish: return l10n.difficultyFiendish();
    case SudokuDifficulty::hell: return l10n.difficultyHell();
    case SudokuDifficulty::beyondHell: return l10n.difficultyBeyondHell();
  }
  return {};
}

QString variantLabel(const AppLocalizations &l10n, SudokuMapType map, SudokuAdjType adj) {
  const bool x = adj == SudokuAdjType::xSudoku;
  if (map == SudokuMapType::square) return x ? l10n.variantSquareX() : l10n.variantSquare();
  return x ? l10n.variantIrregularX() : l10n.variantIrregular();
}

QString difficultyLabel(const QObject *place, SudokuDifficulty difficulty) {
  const AppLocalizations *l10n = AppLocalizations::of(place);
  return l10n ? difficultyLabel(*l10n, difficulty) : QString();
}

}  // namespace screens::detail
