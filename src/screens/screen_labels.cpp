/*
 * Turns enum values, solve levels and format names into words from the catalog passed in. Each
 * call asks that catalog afresh and stores no text, so a label follows the language of the catalog
 * it was given. Values without a label give an empty string, no value or a general wording,
 * depending on the function. importDifficultyLabel is built from two of the others.
 */
#include "screens/screen_labels.h"

#include <array>

#include "app_config.h"

namespace screens::detail {

using puzzle::SudokuAdjType;
using puzzle::SudokuDifficulty;
using puzzle::SudokuMapType;

// The switch has no default, which lets a compiler warn when a new difficulty lacks a case. The
// empty result after it covers numbers outside the enum.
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

QString localizedVariant(const AppLocalizations &l10n, SudokuMapType map, SudokuAdjType adj) {
  const bool x = adj == SudokuAdjType::xSudoku;
  // A rule that is neither normal nor X has no name here. It is turned away first, since x alone
  // would be false for it and give it the plain name.
  if (adj != SudokuAdjType::normal && !x) return {};
  if (map == SudokuMapType::square) return x ? l10n.variantSquareX() : l10n.variantSquare();
  if (map == SudokuMapType::irregular)
    return x ? l10n.variantIrregularX() : l10n.variantIrregular();
  return {};
}

std::optional<QString> solveLevelLabel(const AppLocalizations &l10n, int level) {
  using Label = QString (AppLocalizations::*)() const;
  // The position in the table is the level number, so the order must not change: 0 is elimination,
  // 5 the X-wing and 16 brute force. It holds member pointers rather than strings, so one static
  // table serves every catalog.
  static const std::array<Label, 17> labels = {
      &AppLocalizations::solveLevelElimination,       &AppLocalizations::solveLevelByDigit,
      &AppLocalizations::solveLevelRestriction,       &AppLocalizations::solveLevelByMultipleDigits,
      &AppLocalizations::solveLevelDoubleRestriction, &AppLocalizations::solveLevelXWing,
      &AppLocalizations::solveLevelSwordfish,         &AppLocalizations::solveLevelChains,
      &AppLocalizations::solveLevelXyXyzWing,         &AppLocalizations::solveLevelWWing,
      &AppLocalizations::solveLevelJellyfish,         &AppLocalizations::solveLevelXChain,
      &AppLocalizations::solveLevelXyChain,           &AppLocalizations::solveLevelAls,
      &AppLocalizations::solveLevelFrankenFish,       &AppLocalizations::solveLevelCellForcingNet,
      &AppLocalizations::solveLevelBruteForce};
  // The range is tested while the level is still signed, because -1 cast to size_t would become a
  // huge index. Level 17 is already past the end.
  if (level < 0 || level >= static_cast<int>(labels.size())) return std::nullopt;
  return (l10n.*labels[static_cast<size_t>(level)])();
}

// A level outside the table does not spoil the label: the difficulty is then shown alone, without
// a technique.
QString importDifficultyLabel(const AppLocalizations &l10n, SudokuDifficulty difficulty,
                              int solveLevel) {
  const QString label = difficultyLabel(l10n, difficulty);
  const std::optional<QString> technique = solveLevelLabel(l10n, solveLevel);
  return technique ? l10n.importDifficultyWithTechnique(label, *technique) : label;
}

// The comparisons are exact and case-sensitive, so "CSV" is not taken for "csv" and falls through
// to the general label at the end.
QString importFormatLabel(const AppLocalizations &l10n, const QString &format) {
  if (format == u"gvljson") return l10n.importFormatGvlJson();
  // This format is identified by the configured host name rather than a fixed word, so the label
  // depends on the format string carrying that same value.
  if (format == QString::fromUtf8(grivelle::config::kOutsideSiteHost))
    return l10n.importFormatSudokuCoach();
  if (format == u"grivelle-web") return l10n.importFormatGrivelleWeb();
  if (format == u"grivelle-url") return l10n.importFormatGrivelleApp();
  if (format == u"grid-lines") return l10n.importFormatGridLines();
  if (format == u"csv") return l10n.importFormatCsv();
  if (format == u"81-string") return l10n.importFormat81String();
  if (format == u"plain-grid") return l10n.importFormatPlainGrid();
  return l10n.importFormatOther();
}

// Gives each refusal its own message; a value outside the listed ones yields an empty string,
// which a caller can test for.
QString refusalLabel(const AppLocalizations &l10n, import::ImportRefusal refusal) {
  switch (refusal) {
    case import::ImportRefusal::classifierFailed: return l10n.refusalClassifierFailed();
    case import::ImportRefusal::noSolution: return l10n.refusalNoSolution();
    case import::ImportRefusal::multipleSolutions: return l10n.refusalMultipleSolutions();
    case import::ImportRefusal::solverIncomplete: return l10n.refusalSolverIncomplete();
  }
  return {};
}

}  // namespace screens::detail
