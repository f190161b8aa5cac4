/*
 * Puts cells, houses, techniques and lists into words for the hint texts. The sentences and
 * punctuation come from the catalog, while houses and regions are first reduced to fixed words
 * that the catalog's messages choose by. Technique names are looked up in a table of catalog
 * member functions indexed by id, so the order of its entries must follow the ids. The list
 * functions share one template and differ only in the messages they pass to it.
 */
#include "puzzle/hint_text/hint_labels.h"

#include "l10n/app_localizations.h"
#include "puzzle/core/technique_ids.h"

namespace puzzle {

namespace {

using TechniqueText = QString (AppLocalizations::*)() const;

// Technique ids 0..52 to their catalog texts; null where no technique has the id.
constexpr TechniqueText kTechniqueTexts[] = {
    &AppLocalizations::techniqueElimination,          // 0
    &AppLocalizations::techniqueHiddenSingle,         // 1
    &AppLocalizations::techniqueLockedCandNakedPair,  // 2
    &AppLocalizations::techniqueHiddenNakedTripleQuad,
    &AppLocalizations::techniqueDoubleRestriction,
    &AppLocalizations::techniqueAlmostLockedSet,  // 5
    &AppLocalizations::techniqueSingleDigitFish,
    &AppLocalizations::techniqueXWing,
    &AppLocalizations::techniqueSwordfish,
    &AppLocalizations::techniqueJellyfish,
    &AppLocalizations::techniqueXChain,  // 10
    &AppLocalizations::techniqueXYChain,
    &AppLocalizations::techniqueXYWingOrXYZWing,
    &AppLocalizations::techniqueXYWing,
    &AppLocalizations::techniqueXYZWing,
    nullptr,  // 15
    &AppLocalizations::techniqueFrankenXWing,
    &AppLocalizations::techniqueFrankenFish,
    &AppLocalizations::techniqueFinnedFish,
    &AppLocalizations::techniqueDoubleFinnedFish,
    &AppLocalizations::techniqueAlsXzSingle,  // 20
    &AppLocalizations::techniqueAlsXzDouble,
    &AppLocalizations::techniqueAlsXyWingSingle,
    &AppLocalizations::techniqueAlsXyWingDouble,
    &AppLocalizations::techniqueMutantFish,
    &AppLocalizations::techniqueChains,  // 25
    &AppLocalizations::techniqueCellForcingNet,
    &AppLocalizations::techniqueBruteForce,
    nullptr,  // 28
    &AppLocalizations::techniqueGivenClue,
    &AppLocalizations::techniqueFullHouse,  // 30
    &AppLocalizations::techniqueNakedSingle,
    &AppLocalizations::techniqueHiddenSingleBox,  // 32, the group form on irregular maps
    &AppLocalizations::techniqueHiddenSingleLine,
    &AppLocalizations::techniqueLockedCandPointing,
    &AppLocalizations::techniqueLockedCandClaiming,  // 35
    &AppLocalizations::techniqueNakedPair,
    &AppLocalizations::techniqueNakedTriple,
    &AppLocalizations::techniqueNakedQuad,
    &AppLocalizations::techniqueHiddenPair,
    &AppLocalizations::techniqueHiddenTriple,  // 40
    &AppLocalizations::techniqueHiddenQuad,
    &AppLocalizations::techniqueSkyscraper,
    &AppLocalizations::technique2StringKite,
    &AppLocalizations::techniqueTurbotFish,
    &AppLocalizations::techniqueEmptyRectangle,  // 45
    &AppLocalizations::techniqueFinnedXWing,
    &AppLocalizations::techniqueFinnedSwordfish,
    &AppLocalizations::techniqueFinnedJellyfish,
    &AppLocalizations::techniqueFrankenSwordfish,
    &AppLocalizations::techniqueFrankenJellyfish,  // 50
    &AppLocalizations::techniqueWWing,
    &AppLocalizations::techniqueWXYZWing,
};
constexpr int kTechniqueTextCount = sizeof(kTechniqueTexts) / sizeof(kTechniqueTexts[0]);
// Stops the build when an id is added without a table entry or the reverse. It compares counts
// only, so two swapped entries would go unnoticed and show the wrong names.
static_assert(kTechniqueTextCount == kTechniqueIdCount);

// Joins items with the separator, then the last one with the Two or Many message.
template <typename Two, typename Many>
QString joinList(const AppLocalizations &l10n, const QStringList &items, Two two, Many many) {
  // Early returns cover the short lists, so the code below can rely on at least three items.
  if (items.isEmpty()) return QString();
  if (items.size() == 1) return items.front();
  // Two items have a message of their own, so that a translation can punctuate them differently
  // from a longer list, as in "a or b" against "a, b, or c".
  if (items.size() == 2) return two(items[0], items[1]);
  // All items but the last are joined first: a, b, c and d give the head "a, b, c", and the Many
  // message then adds d.
  QString head = items.first(items.size() - 1).join(l10n.listSeparator());
  return many(head, items.back());
}

}  // namespace

QString displayCellLabel(const AppLocalizations &l10n, int cell) {
  // Cells are numbered row by row, nine to a row: cell 40 gives row 5 and column 5, cell 80 gives
  // row 9 and column 9.
  return l10n.cellLabel(cell / 9 + 1, cell % 9 + 1);
}

// The result is a fixed English word in every language; it selects a form in a catalog message and
// is not meant for display by itself.
QString houseKind(HintHouse house, SudokuMapType mapType) {
  switch (house.type) {
    case HintHouseType::row: return QStringLiteral("row");
    case HintHouseType::col: return QStringLiteral("column");
    case HintHouseType::box: return regionKindWord(mapType);
    // Leaves the switch for the return below, where the index tells the two diagonals apart: 0 is
    // the main one, anything else the anti-diagonal.
    case HintHouseType::diagonal: break;
  }
  return house.index == 0 ? QStringLiteral("mainDiagonal") : QStringLiteral("antiDiagonal");
}

QString houseLabel(const AppLocalizations &l10n, HintHouse house, SudokuMapType mapType) {
  // House indexes start at 0 and the shown numbers at 1, so the row with index 4 is announced as
  // row 5.
  return l10n.hintHouse(houseKind(house, mapType), house.index + 1);
}

QString techniqueLabel(const AppLocalizations &l10n, int id, SudokuMapType mapType) {
  // The table holds one text for each id, so the one name that depends on the map type is settled
  // before the lookup.
  if (id == technique_id::hiddenSingleBox && mapType == SudokuMapType::irregular) {
    return l10n.techniqueHiddenSingleGroup();
  }
  // The range test must come before the table access. Ids outside the table and ids with a null
  // entry, such as 15 and 28, both end as null and get the unknown text.
  const TechniqueText text = id >= 0 && id < kTechniqueTextCount ? kTechniqueTexts[id] : nullptr;
  return text ? (l10n.*text)() : l10n.techniqueUnknown();
}

// The lambdas carry the catalog into the template, which knows nothing of "and" or "or"; orList
// passes the other pair of messages.
QString andList(const AppLocalizations &l10n, const QStringList &items) {
  return joinList(
      l10n, items, [&](const QString &a, const QString &b) { return l10n.listAndTwo(a, b); },
      [&](const QString &a, const QString &b) { return l10n.listAndMany(a, b); });
}

QString orList(const AppLocalizations &l10n, const QStringList &items) {
  return joinList(
      l10n, items, [&](const QString &a, const QString &b) { return l10n.listOrTwo(a, b); },
      [&](const QString &a, const QString &b) { return l10n.listOrMany(a, b); });
}

// Like the words from houseKind, this is a choice word for messages and stays the same in every
// language.
QString regionKindWord(SudokuMapType mapType) {
  return mapType == SudokuMapType::irregular ? QStringLiteral("group") : QStringLiteral("box");
}

}  // namespace puzzle
