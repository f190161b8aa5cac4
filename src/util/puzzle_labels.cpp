/*
 * Maps puzzle enums, solve levels and import format ids to texts of the catalog passed in. Titles
 * and import labels are put together from the smaller lookups: a game title from difficulty and
 * variant word, an import label from difficulty and technique. Solve levels take two steps, from
 * level to technique id and from id to text. Nothing is stored between calls, so a different
 * catalog takes effect on the next call.
 */
#include "util/puzzle_labels.h"

#include <array>

#include "app_config.h"
#include "l10n/app_localizations.h"

namespace util {

using puzzle::SudokuAdjType;
using puzzle::SudokuDifficulty;
using puzzle::SudokuMapType;

QString localized(const AppLocalizations &catalog, SudokuDifficulty difficulty) {
  switch (difficulty) {
    case SudokuDifficulty::quickie: return catalog.difficultyQuickie();
    case SudokuDifficulty::easy: return catalog.difficultyEasy();
    case SudokuDifficulty::moderatelyEasy: return catalog.difficultyModeratelyEasy();
    case SudokuDifficulty::moderate: return catalog.difficultyModerate();
    case SudokuDifficulty::moderatelyHard: return catalog.difficultyModeratelyHard();
    case SudokuDifficulty::hard: return catalog.difficultyHard();
    case SudokuDifficulty::vicious: return catalog.difficultyVicious();
    case SudokuDifficulty::fiendish: return catalog.difficultyFiendish();
    case SudokuDifficulty::hell: return catalog.difficultyHell();
    case SudokuDifficulty::beyondHell: return catalog.difficultyBeyondHell();
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer; it reads as
  // moderate.
  return catalog.difficultyModerate();
}

std::optional<QString> localizedVariant(const AppLocalizations &catalog, SudokuMapType mapType,
                                        SudokuAdjType adjType) {
  const bool x = adjType == SudokuAdjType::xSudoku;
  if (mapType == SudokuMapType::square && adjType == SudokuAdjType::normal) {
    return catalog.variantSquare();
  }
  if (mapType == SudokuMapType::square && x) return catalog.variantSquareX();
  if (mapType == SudokuMapType::irregular && adjType == SudokuAdjType::normal) {
    return catalog.variantIrregular();
  }
  if (mapType == SudokuMapType::irregular && x) return catalog.variantIrregularX();
  // A map type or adjacency type other than these four pairs has no name, and the caller must
  // handle the empty result.
  return std::nullopt;
}

// Gives fixed, untranslated words, unlike localizedVariant; gameTitle passes them to the catalog
// as an argument, so they must match what the catalog's title text expects. The pairs covered are
// the same as in localizedVariant, and a new variant needs an entry in both.
std::optional<QString> variantKindWord(SudokuMapType mapType, SudokuAdjType adjType) {
  const bool x = adjType == SudokuAdjType::xSudoku;
  const bool plain = adjType == SudokuAdjType::normal;
  if (mapType == SudokuMapType::square && plain) return QStringLiteral("square");
  if (mapType == SudokuMapType::square && x) return QStringLiteral("squareX");
  if (mapType == SudokuMapType::irregular && plain) return QStringLiteral("irregular");
  if (mapType == SudokuMapType::irregular && x) return QStringLiteral("irregularX");
  return std::nullopt;
}

QString gameTitle(const AppLocalizations &catalog, SudokuDifficulty difficulty,
                  SudokuMapType mapType, SudokuAdjType adjType) {
  return catalog.gameTitle(localized(catalog, difficulty),
                           variantKindWord(mapType, adjType).value_or(QString()));
}

namespace {

// The hint engine's technique id for each solve level below trial solving.
constexpr std::array<int, 16> kTechniqueOfLevel = {0,  1,  2, 3,  4,  7, 8,  25,
                                                   12, 51, 9, 10, 11, 5, 17, 26};

// The cases are technique ids, not solve levels: 5 here is ALS, while level 5 is X-Wing. An id
// added to the table above needs a case here, or its level loses its label.
std::optional<QString> techniqueLabel(const AppLocalizations &catalog, int technique) {
  switch (technique) {
    case 0: return catalog.solveLevelElimination();
    case 1: return catalog.solveLevelByDigit();
    case 2: return catalog.solveLevelRestriction();
    case 3: return catalog.solveLevelByMultipleDigits();
    case 4: return catalog.solveLevelDoubleRestriction();
    case 5: return catalog.solveLevelAls();
    case 7: return catalog.solveLevelXWing();
    case 8: return catalog.solveLevelSwordfish();
    case 9: return catalog.solveLevelJellyfish();
    case 10: return catalog.solveLevelXChain();
    case 11: return catalog.solveLevelXyChain();
    case 12: return catalog.solveLevelXyXyzWing();
    case 17: return catalog.solveLevelFrankenFish();
    case 25: return catalog.solveLevelChains();
    case 26: return catalog.solveLevelCellForcingNet();
    case 51: return catalog.solveLevelWWing();
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<QString> solveLevelLabel(const AppLocalizations &catalog, int level) {
  // Handled before the table, which has 16 entries and so ends at level 15.
  if (level == 16) return catalog.solveLevelBruteForce();
  // Must come before the cast to size_t, where a negative level would become a huge index. Level 9
  // passes, gives technique 51 and so the W-Wing label.
  if (level < 0 || level > 15) return std::nullopt;
  return techniqueLabel(catalog, kTechniqueOfLevel[static_cast<size_t>(level)]);
}

QString importDifficultyLabel(const AppLocalizations &catalog, SudokuDifficulty difficulty,
                              int solveLevel) {
  const QString label = localized(catalog, difficulty);
  // A level outside 0 to 16 has no technique, and the difficulty then stands alone.
  if (std::optional<QString> technique = solveLevelLabel(catalog, solveLevel)) {
    return catalog.importDifficultyWithTechnique(label, *technique);
  }
  return label;
}

QString importFormatLabel(const AppLocalizations &catalog, QStringView formatId) {
  if (formatId == u"gvljson") return catalog.importFormatGvlJson();
  // This id is a configured host name, compared as a whole, so a longer host or a full address
  // does not match.
  if (formatId == QLatin1String(grivelle::config::kOutsideSiteHost)) {
    return catalog.importFormatSudokuCoach();
  }
  if (formatId == u"grivelle-web") return catalog.importFormatGrivelleWeb();
  if (formatId == u"grivelle-url") return catalog.importFormatGrivelleApp();
  if (formatId == u"grid-lines") return catalog.importFormatGridLines();
  if (formatId == u"csv") return catalog.importFormatCsv();
  if (formatId == u"81-string") return catalog.importFormat81String();
  if (formatId == u"plain-grid") return catalog.importFormatPlainGrid();
  return catalog.importFormatOther();
}

}  // namespace util
