// Names of cells, houses, techniques and lists inside hint texts.
#include "puzzle/hint_text/hint_labels.h"

#include <gtest/gtest.h>

#include "hint_text_fixtures.h"

using namespace puzzle;

using namespace hint_text_fixtures;

namespace {

// Checks the wording of lists, cells, houses and techniques against tables of inputs and expected
// strings, mostly in several languages. Cells and houses go in with zero-based indices and come
// out counted from one, and the map type decides between box and group wording. Where a test is
// about the choice of a text and not its words, it compares with the catalogue entry instead of a
// literal. items supplies the first count letters of four, so count has to lie between 0 and 4.
QStringList items(int count) {
  const QStringList all = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                           QStringLiteral("D")};
  return all.first(count);
}

TEST(HintLabels, ListsOfNoneToFourItemsInEveryLanguage) {
  struct Row {
    const char *language;
    // The index is the number of items, so entry 0 is the empty list and entry 1 the bare item
    // without any joining word.
    const char *andLists[5];
    const char *orLists[5];
  };
  // The two kinds of list need separate rules: from three items on, English puts a comma before
  // "or" but not before "and", and Japanese does likewise. The other languages here use no comma
  // before the last word in either list.
  const Row rows[] = {
      {"en",
       {"", "A", "A and B", "A, B and C", "A, B, C and D"},
       {"", "A", "A or B", "A, B, or C", "A, B, C, or D"}},
      {"de",
       {"", "A", "A und B", "A, B und C", "A, B, C und D"},
       {"", "A", "A oder B", "A, B oder C", "A, B, C oder D"}},
      {"es",
       {"", "A", "A y B", "A, B y C", "A, B, C y D"},
       {"", "A", "A o B", "A, B o C", "A, B, C o D"}},
      {"fr",
       {"", "A", "A et B", "A, B et C", "A, B, C et D"},
       {"", "A", "A ou B", "A, B ou C", "A, B, C ou D"}},
      {"ja",
       {"", "A", "AとB", "A、BとC", "A、B、CとD"},
       {"", "A", "AまたはB", "A、B、またはC", "A、B、C、またはD"}},
      {"uk",
       {"", "A", "A та B", "A, B та C", "A, B, C та D"},
       {"", "A", "A або B", "A, B або C", "A, B, C або D"}},
  };
  for (const Row &row : rows) {
    const AppLocalizations &l10n = catalog(row.language);
    for (int n = 0; n <= 4; ++n) {
      EXPECT_EQ(andList(l10n, items(n)), QString::fromUtf8(row.andLists[n]))
          << row.language << " and-list of " << n;
      EXPECT_EQ(orList(l10n, items(n)), QString::fromUtf8(row.orLists[n]))
          << row.language << " or-list of " << n;
    }
  }
}

TEST(HintLabels, ListItemsPassThroughUnchanged) {
  // Items are finished labels: their own commas and words must survive.
  const QStringList labels = {QStringLiteral("row 1, left"), QStringLiteral("r9c9")};
  EXPECT_EQ(andList(en(), labels.first(1)), QStringLiteral("row 1, left"));
  // There are two items, so no comma comes before "or"; the comma inside the first label does not
  // make it a list of three.
  EXPECT_EQ(orList(en(), labels), QStringLiteral("row 1, left or r9c9"));
}

TEST(HintLabels, CellLabelsCountRowAndColumnFromOne) {
  struct Row {
    const char *language;
    int cell;
    const char *label;
  };
  // The index is row times nine plus column, both from zero: 72 is 8 * 9 + 0, so r9c1, and 17 is 1
  // * 9 + 8, so r2c9. Such uneven cells would reveal a swap of row and column, which r1c1 and r9c9
  // can not.
  const Row rows[] = {
      {"en", 0, "r1c1"},  {"en", 80, "r9c9"}, {"en", 72, "r9c1"}, {"en", 17, "r2c9"},
      {"de", 72, "Z9S1"}, {"uk", 72, "Р9С1"}, {"ja", 40, "R5C5"},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(displayCellLabel(catalog(row.language), row.cell), QString::fromUtf8(row.label))
        << row.language << " cell " << row.cell;
  }
}

TEST(HintLabels, HouseKindsAndLabels) {
  struct Row {
    HintHouse house;
    SudokuMapType map;
    const char *kind;
    const char *label;
  };
  // Rows and columns show their number, while a box or group is just "this" one, so its index
  // never appears. The map type changes the box entry alone: the column and the second diagonal
  // keep their names on an irregular map.
  const Row rows[] = {
      {row(2), SudokuMapType::square, "row", "row 3"},
      {col(8), SudokuMapType::irregular, "column", "column 9"},
      {box(3), SudokuMapType::square, "box", "this box"},
      {box(3), SudokuMapType::irregular, "group", "this group"},
      {diagonal(0), SudokuMapType::square, "mainDiagonal", "the main diagonal"},
      {diagonal(1), SudokuMapType::irregular, "antiDiagonal", "the anti-diagonal"},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(houseKind(r.house, r.map), QString::fromUtf8(r.kind)) << r.kind;
    EXPECT_EQ(houseLabel(en(), r.house, r.map), QString::fromUtf8(r.label)) << r.kind;
    // Every language takes the same choice word and the number counted from 1.
    const AppLocalizations &ja = catalog("ja");
    EXPECT_EQ(houseLabel(ja, r.house, r.map),
              ja.hintHouse(houseKind(r.house, r.map), r.house.index + 1));
  }
}

TEST(HintLabels, TechniqueLabelsByIdWithTheGroupFormOnIrregularMaps) {
  struct Row {
    int id;
    SudokuMapType map;
    const char *label;
  };
  // Id 32 is the one listed with both map types, and its box turns into a group. Ids 15 and 28 are
  // gaps inside the range, and -1 and 53 lie just outside it; all four get the fallback text
  // instead of failing.
  const Row rows[] = {
      {0, SudokuMapType::square, "Elimination"},
      {7, SudokuMapType::square, "X-Wing"},
      {26, SudokuMapType::square, "Cell Forcing Net"},
      {32, SudokuMapType::square, "Hidden Single in a Box"},
      {32, SudokuMapType::irregular, "Hidden Single in a Group"},
      {33, SudokuMapType::irregular, "Hidden Single in a Line"},
      {43, SudokuMapType::square, "2-String Kite"},
      {52, SudokuMapType::square, "WXYZ-Wing"},
      {15, SudokuMapType::square, "Unknown technique"},
      {28, SudokuMapType::square, "Unknown technique"},
      {-1, SudokuMapType::square, "Unknown technique"},
      {53, SudokuMapType::irregular, "Unknown technique"},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(techniqueLabel(en(), r.id, r.map), QString::fromUtf8(r.label)) << r.id;
  }
}

TEST(HintLabels, EveryTechniqueIdHasItsOwnText) {
  // Each id 0..52 but the two empty slots names a text of its own, in each language.
  for (const char *language : {"en", "de"}) {
    const AppLocalizations &l10n = catalog(language);
    // The list starts anew for each language, because two languages may well share a technique
    // name.
    QStringList seen;
    for (int id = 0; id <= 52; ++id) {
      const QString label = techniqueLabel(l10n, id, SudokuMapType::square);
      // The gaps are skipped after their check, since both give the same fallback text and would
      // otherwise count as a repeat.
      if (id == 15 || id == 28) {
        EXPECT_EQ(label, l10n.techniqueUnknown()) << id;
        continue;
      }
      EXPECT_NE(label, l10n.techniqueUnknown()) << language << " " << id;
      // A repeated label would mean that two ids are mapped to the same text, so the player could
      // not tell the techniques apart.
      EXPECT_FALSE(seen.contains(label))
          << language << " " << id << " repeats " << label.toStdString();
      seen << label;
    }
  }
  const AppLocalizations &fr = catalog("fr");
  // The group form must be chosen in other languages too, whatever its wording there.
  EXPECT_EQ(techniqueLabel(fr, 32, SudokuMapType::irregular), fr.techniqueHiddenSingleGroup());
  // Id 45 has no separate group form, so the irregular map leaves its label unchanged.
  EXPECT_EQ(techniqueLabel(fr, 45, SudokuMapType::irregular), fr.techniqueEmptyRectangle());
}

}  // namespace
