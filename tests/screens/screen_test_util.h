/*
 * Holds puzzles as strings of 81 characters and turns them into what the screens take in: share
 * links, saved games and game files. Links go from a string through cellsOf() to the share
 * encoder, while saved games go through the same parse, classify and build steps for whatever text
 * is given.
 */
#pragma once

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>
#include <ostream>

#include "import/importer.h"
#include "import/puzzle_progress.h"
#include "import/share_link.h"
#include "import/text_format_detector.h"
#include "l10n/app_localizations.h"

// GoogleTest finds PrintTo through the namespace of its argument, so the overload has to stand in
// QString's own, also where Qt is built inside a namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out) { *out << text.toStdString(); }
QT_END_NAMESPACE

namespace screen_test {

// One solution as a classic puzzle; none once the diagonals must hold 1..9 too (a 4
// stands on the main diagonal twice).
inline const QString kNoXClues = QStringLiteral(
    "4...3.......6..8..........1....5..9..8....6...7.2........1.27..5.3....4.9........");
inline const QString kClassic = QStringLiteral(
    "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79");
inline const QString kClassicSolution = QStringLiteral(
    "534678912672195348198342567859761423426853791713924856961537284287419635345286179");
// One solution as X-Sudoku, several as a classic puzzle.
inline const QString kXClues = QStringLiteral(
    "......1.8...7............5.81.2.3....9......5.4.........7..4..29..6......2....3..");
inline const QString kIrregularClues = QStringLiteral(
    "4....2.....8..1...........7...94.7.....1..8...5...3.........9...2......654.......");
inline const QString kIrregularGroups = QStringLiteral(
    "004422211004421111300422211300445221330445577333355557888356577866666667888886777");
inline const QString kIrregularXClues = QStringLiteral(
    "..3..........15..............9................4..............8..........7...6....");
inline const QString kIrregularXGroups = QStringLiteral(
    "001111111000014441003344222033442222333442525366777555366678555667778885667788888");

inline const AppLocalizations &en() {
  // The static pointer keeps the catalog alive, so the returned reference stays good after the
  // call.
  static std::shared_ptr<const AppLocalizations> catalog =
      lookupAppLocalizations(QLocale(QStringLiteral("en")));
  return *catalog;
}

// The line needs at least 81 characters, since the loop doesn't check. Anything but a digit
// becomes 0, so "53..7" gives 5, 3, 0, 0, 7. Group strings go through here too, with 0 to 8 naming
// the group of a cell.
inline import::Cells cellsOf(const QString &line) {
  import::Cells cells{};
  for (int i = 0; i < 81; ++i) {
    const QChar c = line[i];
    cells[static_cast<size_t>(i)] = c.isDigit() ? c.digitValue() : 0;
  }
  return cells;
}

struct Variant {
  const char *name;
  QString clues;
  QString groups;  // empty: the standard boxes
  puzzle::SudokuAdjType adj;
};

// Empty groups choose both the standard box map and the square type, so the map and its type can't
// disagree in the link.
inline QString linkOf(const Variant &v, const std::optional<import::PuzzleProgress> &progress) {
  const bool irregular = !v.groups.isEmpty();
  return import::encodeSharePayload(
      cellsOf(v.clues), irregular ? cellsOf(v.groups) : import::standardBoxMap(),
      irregular ? puzzle::SudokuMapType::irregular : puzzle::SudokuMapType::square, v.adj,
      progress);
}

inline QString shareLinkOf(const QString &clues,
                           const std::optional<import::PuzzleProgress> &progress) {
  return linkOf({"square", clues, {}, puzzle::SudokuAdjType::normal}, progress);
}

// A game as the import page stores it from the text.
inline models::SavedGamePtr gameOf(const QString &text) {
  const std::optional<import::ParsedPuzzle> parsed = import::TextFormatDetector().parse(text);
  if (!parsed) return nullptr;
  return import::buildImportedGame(import::classifyParsed(*parsed), models::PuzzleOrigin::paste,
                                   text);
}

// The clues must be text that gameOf() can parse: it returns null for others, and the result is
// used here unchecked.
inline QString gameFileOf(const QString &clues) {
  return QString::fromUtf8(gameOf(clues)->toFileText());
}

}  // namespace screen_test
