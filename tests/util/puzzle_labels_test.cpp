/*
 * Compares the label functions with the catalog entries they should pick, for difficulties,
 * variants, solving levels, import formats and refusals. Most tables pair an input with a pointer
 * to a catalog method, so one row can be checked in English and Japanese without repeating the
 * text. Both sides of such a comparison read the same catalog, so it proves the choice of key and
 * not the wording. A few literal strings therefore pin the English text, and inputs outside the
 * tables check the fallbacks.
 */
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app_config.h"
#include "import/import_refusal_label.h"
#include "l10n/app_localizations.h"
#include "util/puzzle_labels.h"

using namespace puzzle;
using namespace util;

namespace {

// The caller owns the catalog and has to keep it alive while using the raw pointers taken from it
// below.
std::unique_ptr<AppLocalizations> catalog(const char *code) {
  return lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
}

}  // namespace

TEST(PuzzleLabels, DifficultiesInEnglishAndJapanese) {
  const auto en = catalog("en");
  const auto ja = catalog("ja");
  struct Case {
    SudokuDifficulty difficulty;
    // A pointer to the catalog method, so that the same row can be called on either language.
    QString (AppLocalizations::*key)() const;
  };
  const Case cases[] = {
      {SudokuDifficulty::quickie, &AppLocalizations::difficultyQuickie},
      {SudokuDifficulty::easy, &AppLocalizations::difficultyEasy},
      {SudokuDifficulty::moderatelyEasy, &AppLocalizations::difficultyModeratelyEasy},
      {SudokuDifficulty::moderate, &AppLocalizations::difficultyModerate},
      {SudokuDifficulty::moderatelyHard, &AppLocalizations::difficultyModeratelyHard},
      {SudokuDifficulty::hard, &AppLocalizations::difficultyHard},
      {SudokuDifficulty::vicious, &AppLocalizations::difficultyVicious},
      {SudokuDifficulty::fiendish, &AppLocalizations::difficultyFiendish},
      {SudokuDifficulty::hell, &AppLocalizations::difficultyHell},
      {SudokuDifficulty::beyondHell, &AppLocalizations::difficultyBeyondHell},
  };
  QStringList seen;
  for (const Case &c : cases) {
    EXPECT_EQ(localized(*en, c.difficulty), ((*en).*c.key)()) << name(c.difficulty);
    EXPECT_EQ(localized(*ja, c.difficulty), ((*ja).*c.key)()) << name(c.difficulty);
    seen << localized(*ja, c.difficulty);
  }
  seen.removeDuplicates();
  // Two difficulties sharing one Japanese text would pass the comparisons above; after duplicates
  // are removed, all ten must still be there.
  EXPECT_EQ(seen.size(), 10);
  EXPECT_EQ(localized(*en, SudokuDifficulty::hell), QStringLiteral("Hell"));
}

TEST(PuzzleLabels, VariantNamesKindWordsAndGameTitles) {
  const auto en = catalog("en");
  const auto ja = catalog("ja");
  struct Case {
    SudokuMapType map;
    SudokuAdjType adj;
    QString (AppLocalizations::*key)() const;
    // The word handed to the catalog's gameTitle to select the title's form. It is an identifier
    // and stays the same in every language.
    const char *word;
  };
  const Case cases[] = {
      {SudokuMapType::square, SudokuAdjType::normal, &AppLocalizations::variantSquare, "square"},
      {SudokuMapType::square, SudokuAdjType::xSudoku, &AppLocalizations::variantSquareX, "squareX"},
      {SudokuMapType::irregular, SudokuAdjType::normal, &AppLocalizations::variantIrregular,
       "irregular"},
      {SudokuMapType::irregular, SudokuAdjType::xSudoku, &AppLocalizations::variantIrregularX,
       "irregularX"},
  };
  for (const Case &c : cases) {
    for (const AppLocalizations *language : {en.get(), ja.get()}) {
      EXPECT_EQ(localizedVariant(*language, c.map, c.adj), (language->*c.key)());
      EXPECT_EQ(gameTitle(*language, SudokuDifficulty::hell, c.map, c.adj),
                language->gameTitle(language->difficultyHell(), QString::fromLatin1(c.word)));
    }
    EXPECT_EQ(variantKindWord(c.map, c.adj), QString::fromLatin1(c.word));
  }
  // Pins a finished title: the word irregularX comes out as "X Irregular" behind the difficulty
  // and does not appear as it stands.
  EXPECT_EQ(
      gameTitle(*en, SudokuDifficulty::hell, SudokuMapType::irregular, SudokuAdjType::xSudoku),
      QStringLiteral("Hell X Irregular"));
  // A combination outside the table has no name and titles the difficulty alone.
  const auto strange = static_cast<SudokuAdjType>(7);
  // The value 7 has no row in the table, so the variant is an empty optional and not an empty
  // string.
  EXPECT_EQ(localizedVariant(*en, SudokuMapType::square, strange), std::nullopt);
  EXPECT_EQ(gameTitle(*en, SudokuDifficulty::easy, SudokuMapType::square, strange),
            en->difficultyEasy());
}

TEST(PuzzleLabels, SolveLevelsFollowTheTechniqueTable) {
  const auto en = catalog("en");
  const auto ja = catalog("ja");
  using Key = QString (AppLocalizations::*)() const;
  // The position is the level: index 0 is elimination, 5 is X-Wing, 13 is ALS and 16 is brute
  // force. The order has to follow the levels, since the loop below indexes this array directly.
  const Key byLevel[] = {
      &AppLocalizations::solveLevelElimination,       &AppLocalizations::solveLevelByDigit,
      &AppLocalizations::solveLevelRestriction,       &AppLocalizations::solveLevelByMultipleDigits,
      &AppLocalizations::solveLevelDoubleRestriction, &AppLocalizations::solveLevelXWing,
      &AppLocalizations::solveLevelSwordfish,         &AppLocalizations::solveLevelChains,
      &AppLocalizations::solveLevelXyXyzWing,         &AppLocalizations::solveLevelWWing,
      &AppLocalizations::solveLevelJellyfish,         &AppLocalizations::solveLevelXChain,
      &AppLocalizations::solveLevelXyChain,           &AppLocalizations::solveLevelAls,
      &AppLocalizations::solveLevelFrankenFish,       &AppLocalizations::solveLevelCellForcingNet,
      &AppLocalizations::solveLevelBruteForce,
  };
  // Runs one step past both ends, so -1 and 17 check the levels without a label.
  for (int level = -1; level <= 17; ++level) {
    for (const AppLocalizations *language : {en.get(), ja.get()}) {
      const std::optional<QString> label = solveLevelLabel(*language, level);
      // Keeps the index into byLevel within its 17 entries.
      if (level < 0 || level > 16) {
        EXPECT_EQ(label, std::nullopt) << level;
        // Without a technique the import label is the difficulty alone, with no empty place left
        // for the missing name.
        EXPECT_EQ(importDifficultyLabel(*language, SudokuDifficulty::hard, level),
                  language->difficultyHard());
      } else {
        EXPECT_EQ(label, (language->*byLevel[level])()) << level;
        // Dereferencing label relies on the level being in range, where a label is expected.
        EXPECT_EQ(importDifficultyLabel(*language, SudokuDifficulty::hard, level),
                  language->importDifficultyWithTechnique(language->difficultyHard(), *label));
      }
    }
  }
  // These two literals catch a shift that the table and the function might share: levels 5 and 13
  // must read X-Wing and ALS.
  EXPECT_EQ(solveLevelLabel(*en, 5), QStringLiteral("X-Wing"));
  EXPECT_EQ(solveLevelLabel(*en, 13), QStringLiteral("ALS"));
}

TEST(PuzzleLabels, FormatIdsCompareExactly) {
  const auto en = catalog("en");
  const auto ja = catalog("ja");
  using Key = QString (AppLocalizations::*)() const;
  // The last three ids differ from a known one by case, by being empty or by a trailing blank. All
  // three get the general label, so ids are neither folded nor trimmed before they are compared.
  // The second row uses a configured host name as its id, so changing that setting changes which
  // id is recognised.
  const std::pair<QString, Key> cases[] = {
      {QStringLiteral("gvljson"), &AppLocalizations::importFormatGvlJson},
      {QString::fromLatin1(grivelle::config::kOutsideSiteHost),
       &AppLocalizations::importFormatSudokuCoach},
      {QStringLiteral("grivelle-web"), &AppLocalizations::importFormatGrivelleWeb},
      {QStringLiteral("grivelle-url"), &AppLocalizations::importFormatGrivelleApp},
      {QStringLiteral("grid-lines"), &AppLocalizations::importFormatGridLines},
      {QStringLiteral("csv"), &AppLocalizations::importFormatCsv},
      {QStringLiteral("81-string"), &AppLocalizations::importFormat81String},
      {QStringLiteral("plain-grid"), &AppLocalizations::importFormatPlainGrid},
      {QStringLiteral("CSV"), &AppLocalizations::importFormatOther},
      {QString(), &AppLocalizations::importFormatOther},
      {QStringLiteral("gvljson "), &AppLocalizations::importFormatOther},
  };
  for (const auto &[id, key] : cases) {
    // The id is printed on a failure because several rows expect the same general label.
    EXPECT_EQ(importFormatLabel(*en, id), ((*en).*key)()) << id.toStdString();
    EXPECT_EQ(importFormatLabel(*ja, id), ((*ja).*key)()) << id.toStdString();
  }
}

TEST(PuzzleLabels, RefusalsHaveTheirOwnSentences) {
  using import::ImportRefusal;
  // Each refusal is tied to its own catalog entry in both languages.
  for (const char *code : {"en", "ja"}) {
    const auto language = catalog(code);
    EXPECT_EQ(import::localized(*language, ImportRefusal::classifierFailed),
              language->refusalClassifierFailed());
    EXPECT_EQ(import::localized(*language, ImportRefusal::noSolution),
              language->refusalNoSolution());
    EXPECT_EQ(import::localized(*language, ImportRefusal::multipleSolutions),
              language->refusalMultipleSolutions());
    EXPECT_EQ(import::localized(*language, ImportRefusal::solverIncomplete),
              language->refusalSolverIncomplete());
  }
}
