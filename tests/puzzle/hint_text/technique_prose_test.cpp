// The prose paragraph of every technique id, with the fallbacks for hints that lack parts.
#include "puzzle/hint_text/technique_prose.h"

#include <gtest/gtest.h>

#include <functional>

#include "hint_text_fixtures.h"
#include "puzzle/hint_text/hint_labels.h"

using namespace puzzle;

using namespace hint_text_fixtures;

namespace {

// Filled peers of r1c4 that hold every digit but 7.
std::vector<HintCandidate> everyOtherDigitPlaced() {
  // Row 1 alone is enough here: columns 1 to 3 hold 1 to 3, columns 5 to 7 hold 4 to 6, and
  // columns 8 and 9 hold their own numbers. Column 4 is the cell being solved.
  return {rc(1, 1, 1), rc(1, 2, 2), rc(1, 3, 3), rc(1, 5, 4),
          rc(1, 6, 5), rc(1, 7, 6), rc(1, 8, 8), rc(1, 9, 9)};
}

// Houses, pattern, chain and two erased 4s in r3c5 and r3c6; singles place 7 in r1c4.
HintTechnique fullHint(int id) {
  // Every id gets the same houses and cells, so an expected text can be built without knowing
  // which id it serves. Only the split between placing and erasing hints depends on the id.
  HintTechnique t;
  t.atom = id;
  // The order counts: the expected texts pick bases by position, as row 1, column 4 and then the
  // box.
  t.baseHouses = {row(0), col(3), box(1)};
  // Entry i lies in r1c(i+1) with digit i+2, so the seven entries run from r1c1 with 2 to r1c7
  // with 8. The expected wing texts rely on this to tell which entry was picked as which cell.
  for (int c = 1; c <= 7; ++c) t.pattern.push_back(rc(1, c, c + 1));
  // Ids 0, 1 and 29 to 33 return early with a placement and without covers, chain or steps.
  const bool single = id == 0 || id == 1 || (id >= 29 && id <= 33);
  if (single) {
    t.placement = rc(1, 4, 7);
    t.pattern = everyOtherDigitPlaced();
    return t;
  }
  t.coverHouses = {col(4), col(7)};
  // r6c8 stands twice in a row on purpose: it makes the number of entries (6) differ from the
  // number of cells (5), so a text that counts the wrong thing fails. The ends are r2c1 and r8c2.
  t.chain = {rc(2, 1, 4), rc(2, 8, 4), rc(6, 8, 4), rc(6, 8, 4), rc(6, 2, 4), rc(8, 2, 4)};
  // Texts that name a single erased cell are expected to take the first one, r3c5, while the
  // generic fallback counts both.
  t.steps = {erase(rc(3, 5, 4)), erase(rc(3, 6, 4))};
  return t;
}

using Expect = std::function<QString(const AppLocalizations &)>;

// Labels of the full hint in a language.
struct Full {
  // Only a reference is held, so the catalog must outlive this object. The catalogs used here stay
  // alive in a static map.
  const AppLocalizations &l;
  QString b(int i) const { return houseLabel(l, fullHint(7).baseHouses[i], SudokuMapType::square); }
  // Id 7 is not arbitrary here: a single's hint has no cover houses, and indexing them would run
  // past the end. The bases are the same for every id, so 7 serves for those too.
  QString c(int i) const {
    return houseLabel(l, fullHint(7).coverHouses[i], SudokuMapType::square);
  }
  QStringList bases() const { return {b(0), b(1), b(2)}; }
  QString joinedBases() const { return bases().join(l.listSeparator()); }
  QString joinedCovers() const { return QStringList{c(0), c(1)}.join(l.listSeparator()); }
  // The digit 1 is a filler; only the cell index of the candidate is used.
  QString cell(int row, int column) const { return displayCellLabel(l, rc(row, column, 1).cell); }
  QString X() const { return cell(3, 5); }
  // Turns a pattern position into its cell, for example entry 4 into r1c5.
  QString p(int entry) const { return cell(1, entry + 1); }
};

// Ids in one row must give identical texts. The expectations are functions of the catalog, so one
// table serves both languages.
struct Row {
  std::vector<int> ids;
  Expect full;
  Expect stripped;
};

// The second text of a row is for a hint that has nothing but its id. Several techniques have a
// fallback of their own, while the others share the general ones defined at the top.
std::vector<Row> proseTable() {
  // The same plain word is passed in both languages, leaving its wording to the catalog. On an
  // irregular map "group" takes its place, as the later cases show.
  const QString box = QStringLiteral("box");
  auto advanced = [](const AppLocalizations &l) { return l.proseAdvancedDefault(); };
  auto elimNone = [](const AppLocalizations &l) { return l.proseFallbackElimNone(); };
  auto placeGeneric = [](const AppLocalizations &l) { return l.proseFallbackPlaceGeneric(); };
  return {
      {{0, 31},
       [](auto &l) {
         // All three bases are named here, joined with "or", because the digits ruling out the
         // cell may be spread over them. The hidden single below needs only the first base.
         Full f{l};
         return l.proseNakedSingle(orList(l, f.bases()), f.cell(1, 4), 7);
       },
       placeGeneric},
      {{1, 32, 33},
       [](auto &l) {
         Full f{l};
         return l.proseHiddenSingle(f.b(0), 7, f.cell(1, 4));
       },
       placeGeneric},
      {{30},
       [](auto &l) {
         Full f{l};
         return l.proseFullHouse(f.b(0), 7);
       },
       placeGeneric},
      {{29},
       [](auto &l) { return l.proseOriginalClue(); },
       [](auto &l) { return l.proseOriginalClue(); }},
      {{2, 3}, [](auto &l) { return l.proseFallbackElimGeneric(2); }, elimNone},
      {{34},
       [](auto &l) {
         Full f{l};
         return l.proseLockedCandPointing(f.b(0), 4, f.c(0));
       },
       elimNone},
      {{35},
       [box](auto &l) {
         // Unlike pointing, the claiming text also takes the kind of region as a separate word.
         Full f{l};
         return l.proseLockedCandClaiming(f.b(0), 4, f.c(0), box);
       },
       elimNone},
      {{36},
       [](auto &l) {
         // The first base is named twice: alone as the home of the pair, and again within the list
         // of all bases. The triple and quad texts do the same, with their size given as a string.
         Full f{l};
         return l.proseNakedPair(f.b(0), andList(l, f.bases()));
       },
       elimNone},
      {{37},
       [](auto &l) {
         Full f{l};
         return l.proseNakedTupleK("3", f.b(0), andList(l, f.bases()));
       },
       elimNone},
      {{38},
       [](auto &l) {
         Full f{l};
         return l.proseNakedTupleK("4", f.b(0), andList(l, f.bases()));
       },
       elimNone},
      {{39},
       [](auto &l) {
         Full f{l};
         return l.proseHiddenPair(f.b(0));
       },
       elimNone},
      {{40},
       [](auto &l) {
         Full f{l};
         return l.proseHiddenTupleK("3", f.b(0));
       },
       elimNone},
      {{41},
       [](auto &l) {
         Full f{l};
         return l.proseHiddenTupleK("4", f.b(0));
       },
       elimNone},
      {{7},
       [](auto &l) {
         // The first base is a row and the covers are columns, hence the word "column". The larger
         // fish take both words, with "column" before "row".
         Full f{l};
         return l.proseXWing(4, f.b(0), f.b(1), f.c(0), f.c(1), "column");
       },
       elimNone},
      {{8},
       [](auto &l) {
         Full f{l};
         return l.proseFishGeneric(4, f.joinedBases(), f.joinedCovers(), "3", "column", "row");
       },
       [](auto &l) { return l.proseFishFallback("3"); }},
      {{9},
       [](auto &l) {
         Full f{l};
         return l.proseFishGeneric(4, f.joinedBases(), f.joinedCovers(), "4", "column", "row");
       },
       [](auto &l) { return l.proseFishFallback("4"); }},
      {{46},
       [box](auto &l) {
         // Ids 46, 47 and 48 differ only in the size passed first: 2, 3 and 4. Their fallback
         // drops the size and keeps just the kind of region.
         Full f{l};
         return l.proseFinnedFish("2", 4, f.joinedBases(), f.joinedCovers(), box, f.X());
       },
       [box](auto &l) { return l.proseFinnedFishFallback(box); }},
      {{47},
       [box](auto &l) {
         Full f{l};
         return l.proseFinnedFish("3", 4, f.joinedBases(), f.joinedCovers(), box, f.X());
       },
       [box](auto &l) { return l.proseFinnedFishFallback(box); }},
      {{48},
       [box](auto &l) {
         Full f{l};
         return l.proseFinnedFish("4", 4, f.joinedBases(), f.joinedCovers(), box, f.X());
       },
       [box](auto &l) { return l.proseFinnedFishFallback(box); }},
      {{45},
       [box](auto &l) {
         // Takes the three bases by position, so swapping them in the hint would change the
         // meaning of the sentence.
         Full f{l};
         return l.proseEmptyRectangle(4, f.b(0), f.b(1), f.b(2), box, f.X());
       },
       [box](auto &l) { return l.proseEmptyRectangleFallback(box); }},
      // The chain has six entries in five cells.
      {{10},
       [](auto &l) {
         Full f{l};
         return l.proseXChain(4, 5, f.cell(2, 1), f.cell(8, 2));
       },
       [](auto &l) { return l.proseXChainFallback(); }},
      {{11},
       [](auto &l) {
         // The expected count is 3, half of the six entries, and not the five distinct cells that
         // the X-Chain counts. An XY-Chain passes through two candidates in each of its cells.
         Full f{l};
         return l.proseXYChain(4, 3, f.cell(2, 1), f.cell(8, 2));
       },
       [](auto &l) { return l.proseXYChainFallback(); }},
      {{12, 13},
       [](auto &l) {
         // Entries 0, 2 and 4 are the first of each pair, since all three cells of an XY-Wing hold
         // two candidates. With this pattern they are r1c1, r1c3 and r1c5.
         Full f{l};
         return l.proseXYWingNamed(4, f.p(0), f.p(2), f.p(4), f.X());
       },
       [](auto &l) { return l.proseXYWingFallback(); }},
      {{14},
       [](auto &l) {
         // The pivot of an XYZ-Wing holds three candidates and each pincer two, so the cells begin
         // at entries 0, 3 and 5: r1c1, r1c4 and r1c6.
         Full f{l};
         return l.proseXYZWingNamed(4, f.p(0), f.p(3), f.p(5), f.X());
       },
       [](auto &l) { return l.proseXYZWingFallback(); }},
      {{51},
       [](auto &l) {
         // Two cells of two candidates each begin at entries 0 and 2, and the first base is the
         // house that links them.
         Full f{l};
         return l.proseWWingNamed(4, f.p(0), f.p(2), f.b(0), f.X());
       },
       [](auto &l) { return l.proseWWingFallback(); }},
      {{5, 20, 21},
       [](auto &l) {
         Full f{l};
         return l.proseAlsXz(4, f.X());
       },
       [](auto &l) { return l.proseAlsXzFallback(); }},
      {{26},
       [](auto &l) {
         Full f{l};
         return l.proseForcingNet(4, f.X());
       },
       [](auto &l) { return l.proseForcingNetFallback(); }},
      {{27},
       [](auto &l) { return l.proseBruteForce(); },
       [](auto &l) { return l.proseBruteForce(); }},
      {{-1, 4, 6, 15, 16, 17, 18, 19, 22, 23, 24, 25, 28, 42, 43, 44, 49, 50, 52, 53},
       advanced,
       advanced},
  };
}

TEST(TechniqueProse, EveryIdFullAndStrippedInTwoLanguages) {
  const std::vector<Row> table = proseTable();
  std::vector<int> covered;
  for (const Row &row : table) covered.insert(covered.end(), row.ids.begin(), row.ids.end());
  // A count of 0 means an id was forgotten and 2 means it sits in two rows, so a new technique
  // cannot go unnoticed within this range. The id -1 is included to pin what an unset or unknown
  // id reads as.
  for (int id = -1; id <= 53; ++id) {
    EXPECT_EQ(std::count(covered.begin(), covered.end(), id), 1) << "id " << id << " in the table";
  }
  for (const char *language : {"en", "fr"}) {
    const AppLocalizations &l10n = catalog(language);
    for (const Row &row : table) {
      for (int id : row.ids) {
        // Setting only the id leaves houses, pattern, chain, steps and placement empty, which
        // exercises every guard before an indexed access.
        HintTechnique stripped;
        stripped.atom = id;
        EXPECT_EQ(techniqueProse(l10n, fullHint(id), SudokuMapType::square), row.full(l10n))
            << language << " full " << id;
        EXPECT_EQ(techniqueProse(l10n, stripped, SudokuMapType::square), row.stripped(l10n))
            << language << " stripped " << id;
      }
    }
  }
}

// The table above takes its expectations from the catalog and so cannot notice bad wording. Here
// whole English sentences are pinned, along with hints that lack just one part.
TEST(TechniqueProse, EnglishParagraphsNameHousesCellsAndDigits) {
  HintTechnique nakedSingle;
  nakedSingle.atom = 31;
  nakedSingle.baseHouses = {row(0), col(3), box(1)};
  nakedSingle.placement = rc(1, 4, 7);
  nakedSingle.pattern = everyOtherDigitPlaced();
  // 4 and 8 are placed nowhere near r1c4: the premises erase them there first.
  HintTechnique nakedAfterPremises = nakedSingle;
  // Leaves six placed digits: 1, 2, 3, 5, 6 and 9. With 7 as the answer, only 4 and 8 remain to be
  // explained by earlier erasures.
  std::erase_if(nakedAfterPremises.pattern,
                [](HintCandidate c) { return c.digit == 4 || c.digit == 8; });
  // The chain also holds a candidate in r5c5, which the expected sentence does not mention. Only
  // the needed erasures in the solved cell are named.
  nakedAfterPremises.chain = {rc(5, 5, 3), rc(1, 4, 4), rc(1, 4, 8)};
  nakedAfterPremises.neededEliminations = {rc(1, 4, 4), rc(1, 4, 8)};
  HintTechnique hiddenAfterPremises = nakedSingle;
  hiddenAfterPremises.atom = 33;
  // These erasures take the same digit from other cells of the row, where the naked single loses
  // other digits in its own cell. The sentence therefore lists cells instead of digits.
  hiddenAfterPremises.neededEliminations = {rc(1, 6, 7), rc(1, 9, 7)};
  HintTechnique fullHouse = nakedSingle;
  fullHouse.atom = 30;
  HintTechnique pointingWithoutCover = fullHint(34);
  pointingWithoutCover.coverHouses.clear();
  HintTechnique xyChain4 = fullHint(11);
  // Four entries are too few for the full XY-Chain text, so the fallback is expected. The X-Chain
  // below is still spelled out with only two.
  xyChain4.chain.resize(4);
  HintTechnique xChain2 = fullHint(10);
  xChain2.chain = {rc(2, 1, 4), rc(2, 8, 4)};
  HintTechnique wWing = fullHint(51);
  // Two parts go missing at once: without a base the text says "some house", and with two pattern
  // entries there is no third one to name the second cell from.
  wWing.baseHouses.clear();
  wWing.pattern.resize(2);
  HintTechnique swordfishOneCover = fullHint(8);
  // A fish with a single cover falls back as a whole instead of listing the one house, but it
  // keeps its size.
  swordfishOneCover.coverHouses.resize(1);
  HintTechnique xyWing = fullHint(13);
  xyWing.pattern.resize(2);
  HintTechnique placementWithoutHouses = nakedSingle;
  // The digit and cell are still known, so the fallback names both. A hint with no placement at
  // all gets the vaguer text in the table.
  placementWithoutHouses.baseHouses.clear();
  HintTechnique groupClaiming = fullHint(35);
  groupClaiming.coverHouses = {box(2)};

  // The returned function keeps only the pointer, so it must be given string literals or other
  // text that outlives the cases.
  auto literal = [](const char *text) -> Expect {
    return [text](const AppLocalizations &) { return QString::fromUtf8(text); };
  };
  struct Case {
    const char *name;
    HintTechnique t;
    SudokuMapType map;
    Expect text;
  };
  const Case cases[] = {
      {"naked single", nakedSingle, SudokuMapType::square,
       literal("Every other digit is already placed somewhere in row 1, column 4, or this box "
               "containing r1c4, so 7 is the only candidate left.")},
      {"naked single after premises", nakedAfterPremises, SudokuMapType::square,
       literal("Every other digit but 4 and 8 is already placed somewhere in row 1, column 4, or "
               "this box containing r1c4; with 4 and 8 erased from its candidates, 7 is the only "
               "candidate left.")},
      {"hidden single after premises", hiddenAfterPremises, SudokuMapType::square,
       literal("Within row 1, the digit 7 can only go in r1c4 once 7 is erased from r1c6 and "
               "r1c9: every other empty cell of row 1 then sees a 7 already placed, or has lost 7 "
               "as a candidate.")},
      {"full house", fullHouse, SudokuMapType::square,
       literal("Eight digits are already placed in row 1. The remaining empty cell must hold the "
               "missing digit 7.")},
      {"single without houses", placementWithoutHouses, SudokuMapType::square,
       [](auto &l) { return l.proseFallbackPlace(7, QStringLiteral("r1c4")); }},
      {"pointing without cover", pointingWithoutCover, SudokuMapType::irregular,
       [](auto &l) {
         // The 2 is the number of erased candidates in the full hint.
         return l.proseFallbackElim(l.proseGistLockedPointing(QStringLiteral("group")), 2);
       }},
      {"claiming in a group", groupClaiming, SudokuMapType::irregular,
       [](auto &l) {
         return l.proseLockedCandClaiming(QStringLiteral("row 1"), 4, QStringLiteral("this group"),
                                          QStringLiteral("group"));
       }},
      {"xy-chain of four", xyChain4, SudokuMapType::square,
       [](auto &l) { return l.proseXYChainFallback(); }},
      {"x-chain of two", xChain2, SudokuMapType::square,
       literal(
           "An X-Chain on digit 4 links 2 cells from r2c1 to r2c8, alternating strong and weak "
           "links and starting and ending with a strong one. At least one endpoint must hold 4, "
           "so any cell that sees both endpoints cannot be 4.")},
      {"w-wing without base", wWing, SudokuMapType::square,
       [](auto &l) {
         return l.proseWWing(4, QStringLiteral("some house"), QStringLiteral("r3c5"));
       }},
      {"swordfish with one cover", swordfishOneCover, SudokuMapType::square,
       [](auto &l) { return l.proseFishFallback(QStringLiteral("3")); }},
      {"xy-wing of two entries", xyWing, SudokuMapType::square,
       [](auto &l) { return l.proseXYWing(4, QStringLiteral("r3c5")); }},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(techniqueProse(en(), c.t, c.map), c.text(en())) << c.name;
  }
  // The generic fallback puts the gist before its count.
  EXPECT_TRUE(
      techniqueProse(en(), pointingWithoutCover, SudokuMapType::irregular)
          .endsWith(QStringLiteral("group. Here it clears the 2 candidates listed above.")));
}

TEST(TechniqueProse, EliminationHintsWithoutStepsTakeTheNoneFallback) {
  // These are the ids whose stripped row in the table ends in the same fallback. Here the houses
  // and pattern stay in place, which shows that missing steps alone are enough to trigger it.
  for (int id : {2, 3, 7, 34, 35, 36, 37, 38, 39, 40, 41}) {
    HintTechnique t = fullHint(id);
    t.steps.clear();
    EXPECT_EQ(techniqueProse(en(), t, SudokuMapType::square), en().proseFallbackElimNone()) << id;
  }
}

}  // namespace
