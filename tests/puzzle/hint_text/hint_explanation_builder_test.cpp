// Step-by-step explanations: builder choice, chain links, subsets, the empty rectangle,
// the forcing net and the coloured link words.
#include "puzzle/hint_text/hint_explanation_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "hint_text_fixtures.h"
#include "puzzle/core/board_geometry.h"
#include "puzzle/hint_text/hint_explanation_parts.h"

using namespace puzzle;

using namespace hint_text_fixtures;

namespace {

// Builds hints by hand, runs them through buildExplanation and compares the resulting steps:
// sentence, ringed candidates, arrow count, elimination flag and colour span. The factories below
// return a new hint on each call, so a test can trim or extend its copy to reach an edge case.
// Cells are written with one-based rows and columns, while house indices count from zero, so
// row(4) is row 5. explain fills in the defaults, with nine natural digits in each cell, square
// boxes, English and arrows off, and a test overrides what it needs. The LinkBeat test skips the
// builder and calls _linkBeat directly to control the sentence itself.
std::vector<int> allDigits(int) { return {1, 2, 3, 4, 5, 6, 7, 8, 9}; }

// The cell indexes the group map directly, so it has to be a valid cell index.
int squareRegion(int cell) { return squareGroupMap()[cell]; }

// Natural candidates where one digit has exactly the listed places; others everywhere.
NaturalCandidatesFn placesOf(int digit, std::set<int> cells) {
  // Both values are captured by copy because the returned callback outlives this call's arguments.
  return [digit, cells](int cell) {
    std::vector<int> digits;
    for (int d = 1; d <= 9; ++d) {
      // With digit 3, a listed cell gives 1 to 9 and an unlisted one gives 1, 2 and 4 to 9.
      if (d != digit || cells.count(cell)) digits.push_back(d);
    }
    return digits;
  };
}

// The digit 0 is a filler, as only the cell index is taken from the candidate.
int at(int row, int column) { return rc(row, column, 0).cell; }

// The arrow flag comes right after the hint because it varies most; to change the language a
// caller has to spell out the arguments before it.
HintExplanation explain(const HintTechnique &t, bool arrows = false,
                        const NaturalCandidatesFn &natural = allDigits,
                        const RegionFn &region = squareRegion,
                        SudokuMapType map = SudokuMapType::square,
                        const AppLocalizations &l10n = en()) {
  return buildExplanation(l10n, t, natural, region, map, arrows);
}

// Keeps the order of the steps, so one comparison checks the wording, the number of beats and
// their sequence.
std::vector<QString> texts(const HintExplanation &e) {
  std::vector<QString> out;
  for (const ExplanationStep &s : e.steps) out.push_back(s.text);
  return out;
}

std::vector<int> arrowCounts(const HintExplanation &e) {
  std::vector<int> out;
  for (const ExplanationStep &s : e.steps) out.push_back(s.arrowCount);
  return out;
}

// The expected sentences contain dashes outside ASCII, so the literals are decoded as UTF-8.
std::vector<QString> qs(std::initializer_list<const char *> items) {
  std::vector<QString> out;
  for (const char *item : items) out.push_back(QString::fromUtf8(item));
  return out;
}

// X-Chain on 3: strong in row 1, weak in column 8, strong without house (row 5 has a third
// place), weak without shared house, strong inside box 9; r7c2 sees both ends.
HintTechnique xChain() {
  HintTechnique t;
  t.atom = 10;
  // Six nodes make five links, and a link's kind follows from its position: links 0, 2 and 4 are
  // strong, 1 and 3 weak. The target r7c2 sees r1c2 along column 2 and r7c9 along row 7.
  t.chain = {rc(1, 2, 3), rc(1, 8, 3), rc(5, 8, 3), rc(5, 3, 3), rc(9, 7, 3), rc(7, 9, 3)};
  t.pattern = t.chain;
  t.steps = {erase(rc(7, 2, 3))};
  return t;
}

NaturalCandidatesFn xChainPlaces() {
  // r5c5 is the third place that keeps row 5 from being named for the link r5c8-r5c3. Row 1 has
  // just r1c2 and r1c8, and box 9 just r9c7 and r7c9, so those two strong links can name their
  // house.
  return placesOf(3, {at(1, 2), at(1, 8), at(5, 8), at(5, 3), at(5, 5), at(9, 7), at(7, 9),
                      at(7, 2), at(3, 1)});
}

// XY-Chain 5-7, 7-2, 2-5 through r1c1, r1c4 and r3c5; r1c5 and r3c1 see both ends.
HintTechnique xyChain() {
  HintTechnique t;
  t.atom = 11;
  // Each cell appears twice in a row with its two digits, which puts the strong links inside cells
  // and the weak links between cells. The digit at both ends is 5, the one that gets erased.
  t.chain = {rc(1, 1, 5), rc(1, 1, 7), rc(1, 4, 7), rc(1, 4, 2), rc(3, 5, 2), rc(3, 5, 5)};
  // r1c5 is repeated on purpose: the sentence and the count must take it once, while the ring list
  // keeps the repeat.
  t.steps = {erase(rc(1, 5, 5)), erase(rc(3, 1, 5)), erase(rc(1, 5, 5))};
  return t;
}

HintTechnique nakedTriple() {
  HintTechnique t;
  t.atom = 37;
  t.baseHouses = {row(4)};
  // The cells come in the column order 8, 1, 4, so a sentence that reads r5c1, r5c4 and r5c8 shows
  // that they are sorted.
  t.pattern = {rc(5, 8, 2), rc(5, 8, 6), rc(5, 1, 2), rc(5, 1, 9), rc(5, 4, 6), rc(5, 4, 9)};
  // The two erasures in r5c6 are separated by the one in r5c9, which tests grouping by cell. r6c1
  // lies off row 5, so its beat can not name the base house.
  t.steps = {erase(rc(5, 6, 2)), erase(rc(5, 9, 2)), erase(rc(5, 6, 9)), erase(rc(6, 1, 2))};
  return t;
}

HintTechnique hiddenTriple() {
  HintTechnique t;
  t.atom = 40;
  t.baseHouses = {col(2)};
  // Rows are out of order here as well; the sentence has to list r1c3, r4c3 and r7c3.
  for (int r : {7, 1, 4}) {
    for (int d : {1, 2, 3}) t.pattern.push_back(rc(r, 3, d));
  }
  // r4c3 loses one digit and r1c3 two, which covers the singular and the plural wording. r4c3
  // comes first, so its beat precedes that of r1c3.
  t.steps = {erase(rc(4, 3, 8)), erase(rc(1, 3, 5)), erase(rc(1, 3, 6))};
  return t;
}

// Box 5 holds 4 only on row 5 and column 5; the strong link r2c5-r2c8 ends above it.
HintTechnique emptyRectangle() {
  HintTechnique t;
  t.atom = 45;
  t.baseHouses = {box(4), row(4), col(4)};
  // The cells of the box come first and the two ends of the strong link last. If r2c8 is 4, it
  // clears r5c8 along column 8; if r2c5 is 4, column 5 is closed to the box, its 4 goes to row 5
  // and r5c8 is cleared again.
  t.pattern = {rc(5, 4, 4), rc(5, 6, 4), rc(4, 5, 4), rc(6, 5, 4), rc(2, 5, 4), rc(2, 8, 4)};
  t.steps = {erase(rc(5, 8, 4))};
  return t;
}

HintTechnique forcingNet(int nodes) {
  HintTechnique t;
  t.atom = 26;
  const HintCandidate path[] = {rc(2, 2, 4), rc(2, 5, 6), rc(4, 5, 1), rc(4, 9, 8)};
  // The path array has four entries, so nodes may be at most 4. The first node is the assumption,
  // and the single step erases that same candidate.
  t.chain.assign(path, path + nodes);
  t.steps = {erase(rc(2, 2, 4))};
  return t;
}

// The beats column holds the expected number of steps, with 0 for a hint that gets no explanation.
// The counts follow the builder: a chain of k nodes gives k - 1 links plus two closing beats, a
// net gives one beat for each node, and a subset gives one sentence plus one beat for each cell
// that loses candidates.
TEST(BuildExplanation, ChoosesTheBuilderByHintKind) {
  HintTechnique placement;
  placement.atom = 31;
  placement.baseHouses = {row(0)};
  placement.placement = rc(1, 1, 5);

  HintTechnique pairWithOneStep;
  pairWithOneStep.atom = 36;
  pairWithOneStep.pattern = {rc(1, 1, 2), rc(1, 1, 3), rc(1, 2, 2), rc(1, 2, 3)};
  // A single erasure leaves nothing to walk through step by step, so the result is expected to be
  // empty.
  pairWithOneStep.steps = {erase(rc(1, 5, 2))};
  HintTechnique pairWithTwoSteps = pairWithOneStep;
  // The second erasure is in another cell, which makes one sentence and two victims, three beats
  // in total.
  pairWithTwoSteps.steps.push_back(erase(rc(1, 6, 3)));

  HintTechnique shortEmptyRectangle = emptyRectangle();
  // Removes the column, and without both lines of the box the argument can not be told.
  shortEmptyRectangle.baseHouses.pop_back();
  HintTechnique skyscraper = xChain();
  skyscraper.atom = 42;
  // Keeps r1c2, r1c8, r5c8 and r5c3: three links and two closing beats make five.
  skyscraper.chain.resize(4);
  HintTechnique shortChain = xChain();
  // Three nodes end on a weak link, which does not prove that one of the two ends holds the digit.
  shortChain.chain.resize(3);
  HintTechnique chainWithoutSteps = xChain();
  // A complete chain still has no conclusion to show when nothing is erased.
  chainWithoutSteps.steps.clear();
  HintTechnique netOfOneNode = forcingNet(2);
  // One node is an assumption without any consequence.
  netOfOneNode.chain.resize(1);
  HintTechnique fish;
  // Two erasures are not enough by themselves: this technique gets no explanation at all.
  fish.atom = 7;
  fish.baseHouses = {row(0), row(4)};
  fish.coverHouses = {col(1), col(6)};
  fish.steps = {erase(rc(3, 2, 8)), erase(rc(3, 7, 8))};

  struct Row {
    const char *name;
    HintTechnique technique;
    size_t beats;
    const char *summaryStart;
  };
  const Row rows[] = {
      {"placement", placement, 0, ""},
      {"pair erasing one candidate", pairWithOneStep, 0, ""},
      {"pair erasing two", pairWithTwoSteps, 3, "Cells r1c1 and r1c2 share only two"},
      {"empty rectangle", emptyRectangle(), 5, "One of r2c8 and r2c5"},
      {"empty rectangle of two houses", shortEmptyRectangle, 0, ""},
      {"forcing net of two nodes", forcingNet(2), 2, "Suppose"},
      {"forcing net of one node", netOfOneNode, 0, ""},
      {"forcing net of four nodes", forcingNet(4), 4, "Suppose"},
      {"skyscraper", skyscraper, 5, "One end of the chain"},
      {"x-chain of six", xChain(), 7, "One end of the chain"},
      {"x-chain of three", shortChain, 0, ""},
      {"chain without steps", chainWithoutSteps, 0, ""},
      {"xy-chain", xyChain(), 7, "One end of the chain"},
      {"fish", fish, 0, ""},
  };
  for (const Row &row : rows) {
    const HintExplanation e = explain(row.technique);
    EXPECT_EQ(e.steps.size(), row.beats) << row.name;
    // The table has rows of zero beats and of two or more, and the prompt to show the steps must
    // follow that split.
    EXPECT_EQ(e.needsShowMe(), row.beats >= 2) << row.name;
    if (row.beats == 0) {
      // Comparing with the whole empty value also checks that no summary is left behind.
      EXPECT_EQ(e, HintExplanation::empty()) << row.name;
    } else if (row.technique.atom != 26) {
      EXPECT_TRUE(e.summary.startsWith(QString::fromUtf8(row.summaryStart))) << row.name;
    } else {
      // For the net, the expected opening is that of the first step, not of the summary.
      EXPECT_TRUE(e.steps.front().text.startsWith(QString::fromUtf8(row.summaryStart))) << row.name;
    }
  }
}

TEST(ChainExplanation, LinksAlternateStrongAndWeakWithTheirHouses) {
  const HintTechnique t = xChain();
  // The places matter for the strong links alone. A weak link names a house as soon as its two
  // cells share one, so r1c8 and r5c8 get column 8, while r5c3 and r9c7 share none and get the
  // plain sentence.
  const HintExplanation e = explain(t, false, xChainPlaces());
  EXPECT_EQ(texts(e), qs({
                          "In row 1, 3 fits only r1c2 and r1c8, so one of them must be 3.",
                          "r1c8 and r5c8 (same column 8) can not both be 3.",
                          "3 fits only r5c8 and r5c3, so one of them must be 3.",
                          "r5c3 and r9c7 can not both be 3.",
                          "In this box, 3 fits only r9c7 and r7c9, so one of them must be 3.",
                          "So one end of the chain — r1c2 or r7c9 — must be 3.",
                          "r7c2 sees both ends, so 3 can not go there.",
                      }));
  EXPECT_EQ(e.summary,
            QStringLiteral(
                "One end of the chain must be 3; r7c2 sees both ends, so 3 can not go there."));
  // Link i shows i + 1 arrows; both closing beats show all k - 1.
  EXPECT_EQ(arrowCounts(e), (std::vector<int>{1, 2, 3, 4, 5, 5, 5}));
  // The first five beats are the links, each ringing its two neighbouring nodes without marking
  // anything as erased.
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(e.steps[i].highlight, (std::vector<HintCandidate>{t.chain[i], t.chain[i + 1]})) << i;
    EXPECT_FALSE(e.steps[i].showsEliminations) << i;
  }
  // The conclusion rings the outer ends alone, since the links between them have done their work.
  EXPECT_EQ(e.steps[5].highlight, (std::vector<HintCandidate>{t.chain.front(), t.chain.back()}));
  EXPECT_FALSE(e.steps[5].showsEliminations);
  EXPECT_EQ(e.steps[6].highlight, (std::vector<HintCandidate>{rc(7, 2, 3)}));
  EXPECT_TRUE(e.steps[6].showsEliminations);
}

// The chain is the same as before, so its links keep their kinds; what changes is the reason
// given. Links 0 and 4 lose row 1 and the box and fall back to the sentence without a house.
TEST(ChainExplanation, StrongLinksRestOnNaturalPlacesNotOnErasedCandidates) {
  // With every digit natural everywhere no house holds the digit in just two cells.
  const HintExplanation e = explain(xChain(), false, allDigits);
  EXPECT_EQ(e.steps[0].text,
            QStringLiteral("3 fits only r1c2 and r1c8, so one of them must be 3."));
  EXPECT_EQ(e.steps[4].text,
            QStringLiteral("3 fits only r9c7 and r7c9, so one of them must be 3."));
}

TEST(ChainExplanation, BivalueCellsAndSeveralTargets) {
  const HintExplanation e = explain(xyChain());
  // The digits are named in chain order, so r1c4 has 7 and 2 left, not 2 and 7. The weak links
  // name row 1 and the box although each digit is natural everywhere, because a shared house is
  // enough for them.
  EXPECT_EQ(texts(e), qs({
                          "r1c1 has only 5 and 7 left, so it must be one of them.",
                          "r1c1 and r1c4 (same row 1) can not both be 7.",
                          "r1c4 has only 7 and 2 left, so it must be one of them.",
                          "r1c4 and r3c5 (same box) can not both be 2.",
                          "r3c5 has only 2 and 5 left, so it must be one of them.",
                          "So one end of the chain — r1c1 or r3c5 — must be 5.",
                          "r1c5 and r3c1 see both ends, so 5 can not go there.",
                      }));
  // With several targets the summary gives their number instead of their names. It says 2, not 3,
  // because the repeated r1c5 counts once.
  EXPECT_EQ(e.summary,
            QStringLiteral(
                "One end of the chain must be 5; 2 cells see both ends, so 5 can not go there."));
  // The targets beat rings every step's target, repeats included.
  EXPECT_EQ(e.steps.back().highlight,
            (std::vector<HintCandidate>{rc(1, 5, 5), rc(3, 1, 5), rc(1, 5, 5)}));
}

TEST(ChainExplanation, DiagonalsAreHousesOnlyWhenTheHintHasOne) {
  // Weak link between r1c1 and r5c5, which share only the main diagonal.
  HintTechnique t;
  t.atom = 10;
  // The neighbouring links run along row 1 and column 5, so beat 1 is the one link that depends on
  // the diagonal.
  t.chain = {rc(1, 9, 6), rc(1, 1, 6), rc(5, 5, 6), rc(9, 5, 6)};
  t.steps = {erase(rc(9, 9, 6))};
  const QString withoutHouse = explain(t).steps[1].text;
  EXPECT_EQ(withoutHouse, QStringLiteral("r1c1 and r5c5 can not both be 6."));
  // Nothing but this cover house changes between the two calls, so it alone brings the diagonal
  // into the sentence.
  t.coverHouses = {diagonal(0)};
  EXPECT_EQ(explain(t).steps[1].text,
            QStringLiteral("r1c1 and r5c5 (same main diagonal) can not both be 6."));
}

TEST(ChainExplanation, ColourWordsAndSpansFollowTheArrowSetting) {
  const HintExplanation off = explain(xyChain(), false);
  // With arrows off there is no colour to refer to, so the span stays at its empty value of 0 to 0
  // on each beat.
  for (const ExplanationStep &s : off.steps) {
    EXPECT_FALSE(s.color.has_value()) << s.text.toStdString();
    EXPECT_EQ(s.colorStart, 0);
    EXPECT_EQ(s.colorEnd, 0);
  }

  struct Row {
    const char *language;
    size_t beat;
    const char *start;
    std::optional<LinkColor> color;
    int end;
  };
  // The span ends after the colour word and leaves out the separator: "blue" ends at 4, "Rot" at 3
  // and the single Japanese character at 1. Beats 5 and 6 are the closing beats, which describe no
  // single link and stay uncoloured even with arrows on.
  const Row rows[] = {
      {"en", 0, "blue — r1c1 has only 5 and 7 left", LinkColor::blue, 4},
      {"en", 1, "red — r1c1 and r1c4 (same row 1)", LinkColor::red, 3},
      {"en", 5, "So one end of the chain", std::nullopt, 0},
      {"en", 6, "r1c5 and r3c1 see", std::nullopt, 0},
      {"de", 1, "Rot – ", LinkColor::red, 3},
      {"de", 0, "Blau – ", LinkColor::blue, 4},
      {"ja", 1, "赤：", LinkColor::red, 1},
      {"uk", 0, "Синій — ", LinkColor::blue, 5},
  };
  for (const Row &row : rows) {
    const HintExplanation on = explain(xyChain(), true, allDigits, squareRegion,
                                       SudokuMapType::square, catalog(row.language));
    const ExplanationStep &s = on.steps.at(row.beat);
    EXPECT_TRUE(s.text.startsWith(QString::fromUtf8(row.start)))
        << row.language << " " << s.text.toStdString();
    // The marker is a placeholder for finding the word's position and must never reach the player.
    EXPECT_FALSE(s.text.contains(hint_explanation_detail::kColorMarker));
    EXPECT_EQ(s.color, row.color) << row.language << " beat " << row.beat;
    EXPECT_EQ(s.colorStart, 0);
    EXPECT_EQ(s.colorEnd, row.end) << row.language << " beat " << row.beat;
  }
}

TEST(ChainExplanation, EveryLinkKindOpensWithItsColourWordInEveryLanguage) {
  struct Link {
    const char *kind;
    HintTechnique technique;
    NaturalCandidatesFn natural;
    size_t beat;
    LinkColor color;
  };
  // Each row names the beat at which its hint produces that sentence form. The first four beats of
  // the X-Chain cover strong and weak links with and without a house; the other two forms need
  // their own hints.
  const Link links[] = {
      {"strong in a house", xChain(), xChainPlaces(), 0, LinkColor::blue},
      {"weak in a house", xChain(), xChainPlaces(), 1, LinkColor::red},
      {"strong", xChain(), xChainPlaces(), 2, LinkColor::blue},
      {"weak", xChain(), xChainPlaces(), 3, LinkColor::red},
      {"bivalue", xyChain(), allDigits, 0, LinkColor::blue},
      {"empty rectangle link", emptyRectangle(), allDigits, 1, LinkColor::blue},
  };
  for (const QString &language : AppLocalizations::languageCodes()) {
    const AppLocalizations &l10n = catalog(language.toStdString());
    for (const Link &link : links) {
      // The step is copied, because the explanation it belongs to is a temporary that ends with
      // this statement.
      const ExplanationStep s =
          explain(link.technique, true, link.natural, squareRegion, SudokuMapType::square, l10n)
              .steps.at(link.beat);
      // The expected word comes from the same catalogue as the sentence, so a new language is
      // tested without a new table row. A translation that does not open with the colour word
      // fails here.
      const QString word = l10n.explainArrowColor(link.color == LinkColor::blue ? "blue" : "red");
      const std::string where = language.toStdString() + " " + link.kind;
      EXPECT_EQ(s.color, link.color) << where;
      EXPECT_EQ(s.colorStart, 0) << where;
      EXPECT_EQ(s.colorEnd, word.size()) << where;
      EXPECT_EQ(s.text.left(word.size()), word) << where;
      EXPECT_FALSE(s.text.contains(hint_explanation_detail::kColorMarker)) << where;
    }
  }
}

TEST(LinkBeat, SpansCountUtf16UnitsAndEveryMarkerIsReplaced) {
  using namespace hint_explanation_detail;
  const BoardGeometry geometry(squareGroupMap(), false);
  const HintTechnique t;
  const NaturalCandidatesFn natural = allDigits;
  struct Row {
    const char *name;
    bool arrows;
    const char *lead;  // %1 stands for the lead argument
    const char *text;
    std::optional<LinkColor> color;
    int start, end;
  };
  // "Ä é " takes four units, so the word spans 4 to 7; the emoji's two units and a space put it at
  // 3 to 6. With two markers both are replaced, but the span covers the first. A sentence without
  // a marker gets no colour although arrows are on.
  const Row rows[] = {
      {"marker first", true, "%1 — link", "red — link", LinkColor::red, 0, 3},
      {"accented text before", true, "Ä é %1: link", "Ä é red: link", LinkColor::red, 4, 7},
      // U+1F600 is two UTF-16 units.
      {"astral text before", true, "\xF0\x9F\x98\x80 %1", "\xF0\x9F\x98\x80 red", LinkColor::red, 3,
       6},
      {"two markers", true, "%1, %1", "red, red", LinkColor::red, 0, 3},
      {"no marker", true, "no lead here", "no lead here", std::nullopt, 0, 0},
      {"setting off", false, "%1 — link", "plain", std::nullopt, 0, 0},
  };
  for (const Row &row : rows) {
    const ExplainContext ctx{en(), t, natural, geometry, SudokuMapType::square, row.arrows};
    const QString pattern = QString::fromUtf8(row.lead);
    // The callback places the lead it is given wherever the pattern has %1. The last argument is
    // the finished sentence for arrows off, which is why that row expects "plain" and not its
    // pattern.
    const ExplanationStep s = _linkBeat(
        ctx, LinkColor::red, {rc(1, 1, 1), rc(1, 2, 1)}, 3,
        [&](const QString &lead) { return QString(pattern).replace(QStringLiteral("%1"), lead); },
        QStringLiteral("plain"));
    EXPECT_EQ(s.text, QString::fromUtf8(row.text)) << row.name;
    EXPECT_EQ(s.color, row.color) << row.name;
    EXPECT_EQ(s.colorStart, row.start) << row.name;
    EXPECT_EQ(s.colorEnd, row.end) << row.name;
    // The arrow count and the rings are passed through unchanged, whether or not the beat has a
    // colour.
    EXPECT_EQ(s.arrowCount, 3) << row.name;
    EXPECT_EQ(s.highlight.size(), 2u) << row.name;
    EXPECT_FALSE(s.showsEliminations) << row.name;
  }
}

TEST(SubsetExplanation, NakedTripleNamesItsHouseForEachVictim) {
  const HintTechnique t = nakedTriple();
  const HintExplanation e = explain(t);
  // Serves as both the first beat and the summary, so the two can not drift apart unnoticed.
  const QString sentence = QStringLiteral(
      "Cells r5c1, r5c4 and r5c8 share only three candidates between them, so those three "
      "digits are locked in and clear from the rest of row 5.");
  EXPECT_EQ(texts(e),
            (std::vector<QString>{
                sentence,
                QStringLiteral("r5c6 is in row 5 with the set, so 2 and 9 can not go there."),
                QStringLiteral("r5c9 is in row 5 with the set, so 2 can not go there."),
                QStringLiteral("r6c1 is in a house with the set, so 2 can not go there."),
            }));
  EXPECT_EQ(e.summary, sentence);
  // Sorting applies to the sentence alone; the rings keep the order of the pattern.
  EXPECT_EQ(e.steps[0].highlight, t.pattern);
  EXPECT_FALSE(e.steps[0].showsEliminations);
  // The first and third erasures are joined here, since both belong to r5c6.
  EXPECT_EQ(e.steps[1].highlight, (std::vector<HintCandidate>{rc(5, 6, 2), rc(5, 6, 9)}));
  for (size_t i = 1; i < e.steps.size(); ++i) EXPECT_TRUE(e.steps[i].showsEliminations) << i;
  EXPECT_EQ(arrowCounts(e), (std::vector<int>{0, 0, 0, 0}));
}

TEST(SubsetExplanation, NakedSubsetHousesFromTheBoard) {
  struct Row {
    const char *name;
    std::vector<HintCandidate> pattern;
    RegionFn region;
    SudokuMapType map;
    const char *houses;
  };
  // No base house is given, so the names come from what the pattern cells share. r1c1 and r1c2
  // share a row and a box. r1c1 and r9c9 have just the main diagonal in common, which this hint
  // does not use, so the general wording remains. In the last row cell 9 is r2c1, which the
  // callback puts into the group of r1c1.
  const Row rows[] = {
      {"row and box",
       {rc(1, 1, 2), rc(1, 2, 3)},
       squareRegion,
       SudokuMapType::square,
       "row 1 and this box"},
      {"nothing shared",
       {rc(1, 1, 2), rc(9, 9, 3)},
       squareRegion,
       SudokuMapType::square,
       "their shared houses"},
      // Groups come from the region callback: here every cell of row 1 is group 0.
      {"irregular group",
       {rc(1, 1, 2), rc(2, 1, 3)},
       [](int cell) { return cell < 9 || cell == 9 ? 0 : 1; },
       SudokuMapType::irregular,
       "column 1 and this group"},
  };
  for (const Row &row : rows) {
    HintTechnique t;
    t.atom = 36;
    t.pattern = row.pattern;
    // Two erasures are needed to get an explanation at all; where they lie does not matter, as the
    // summary alone is checked.
    t.steps = {erase(rc(5, 5, 2)), erase(rc(5, 6, 3))};
    const HintExplanation e = explain(t, false, allDigits, row.region, row.map);
    // Including the full stop makes sure that no further house follows the expected ones.
    EXPECT_TRUE(e.summary.endsWith(QString::fromUtf8(row.houses) + QStringLiteral(".")))
        << row.name << ": " << e.summary.toStdString();
  }
}

TEST(SubsetExplanation, HiddenTripleCountsEachVictimsDigits) {
  const HintExplanation e = explain(hiddenTriple());
  EXPECT_EQ(texts(e),
            qs({
                "In column 3, three digits fit only r1c3, r4c3 and r7c3, so those cells must "
                "hold them — every other candidate there can go.",
                "r4c3 must hold one of the set's digits, so its other candidate, 8, leaves it.",
                "r1c3 must hold one of the set's digits, so its other candidates, 5 and 6, both "
                "leave it.",
            }));
  EXPECT_EQ(e.steps[2].highlight, (std::vector<HintCandidate>{rc(1, 3, 5), rc(1, 3, 6)}));

  // Without a base house the first shared house names it, without either "this house".
  HintTechnique noBase = hiddenTriple();
  // r1c3, r4c3 and r7c3 lie in three different boxes, so column 3 is the one house they share.
  noBase.baseHouses.clear();
  EXPECT_TRUE(explain(noBase).summary.startsWith(QStringLiteral("In column 3,")));
  // These three cells share no row, column or box, so the sentence needs its wording without a
  // name.
  noBase.pattern = {rc(1, 1, 1), rc(5, 5, 1), rc(9, 9, 2)};
  EXPECT_TRUE(explain(noBase).summary.startsWith(QStringLiteral("In this house,")));
}

TEST(EmptyRectangleExplanation, FiveBeatsFromTheBoxToTheConclusion) {
  const HintTechnique t = emptyRectangle();
  const HintExplanation e = explain(t);
  EXPECT_EQ(texts(e),
            qs({
                "In this box, 4 only fits on row 5 or column 5, so the box's 4 sits on one of "
                "those two lines.",
                "4 must be in r2c8 or r2c5 (one of them is 4).",
                "If it is r2c8: r5c8 sees it, so 4 can not go there.",
                "If it is r2c5: the box's 4 is forced onto row 5, which r5c8 also lies on — so 4 "
                "can not go there.",
                "Either way, 4 can not be in r5c8.",
            }));
  EXPECT_EQ(
      e.summary,
      QStringLiteral("One of r2c8 and r2c5 must be 4, and whichever it is, r5c8 cannot be 4."));
  // The pattern lists r2c5 before r2c8, but r2c8 leads here because it sees the target directly.
  // The second case needs the detour through the box.
  const std::vector<std::vector<HintCandidate>> rings = {
      {rc(5, 4, 4), rc(5, 6, 4), rc(4, 5, 4), rc(6, 5, 4)},
      {rc(2, 8, 4), rc(2, 5, 4)},
      {rc(2, 8, 4), rc(5, 8, 4)},
      {rc(2, 5, 4), rc(5, 8, 4)},
      {rc(5, 8, 4)},
  };
  for (size_t i = 0; i < rings.size(); ++i) {
    EXPECT_EQ(e.steps[i].highlight, rings[i]) << i;
    EXPECT_EQ(e.steps[i].arrowCount, 0) << i;
    // The cases in between already name the target, yet the erasure is shown at the conclusion
    // alone.
    EXPECT_EQ(e.steps[i].showsEliminations, i == 4) << i;
  }

  const HintExplanation on = explain(t, true);
  EXPECT_EQ(on.steps[1].text,
            QStringLiteral("blue — 4 must be in r2c8 or r2c5 (one of them is 4)."));
  EXPECT_EQ(on.steps[1].color, LinkColor::blue);
  EXPECT_EQ(on.steps[1].colorEnd, 4);
  // The strong link is the one beat about a link; the box, the two cases and the conclusion stay
  // uncoloured.
  for (size_t i : {0u, 2u, 3u, 4u}) EXPECT_FALSE(on.steps[i].color.has_value()) << i;
}

TEST(EmptyRectangleExplanation, TargetOnTheColumnAndAGroupOfAnIrregularMap) {
  // Strong link r8c2-r5c2 in column 2; the target r8c5 lies on the box's column.
  HintTechnique t;
  t.atom = 45;
  t.baseHouses = {box(4), row(4), col(4)};
  // The roles of the lines are swapped: r8c2 clears r8c5 along row 8, while a 4 in r5c2 takes row
  // 5 and forces the box's 4 onto column 5, where r8c5 lies.
  t.pattern = {rc(5, 4, 4), rc(4, 5, 4), rc(8, 2, 4), rc(5, 2, 4)};
  t.steps = {erase(rc(8, 5, 4))};
  // The regions are still the square boxes; the map type alone turns "box" into "group".
  const HintExplanation e = explain(t, false, allDigits, squareRegion, SudokuMapType::irregular);
  EXPECT_EQ(e.steps[0].text,
            QStringLiteral("In this group, 4 only fits on row 5 or column 5, so the "
                           "group's 4 sits on one of those two lines."));
  EXPECT_EQ(e.steps[2].text, QStringLiteral("If it is r8c2: r8c5 sees it, so 4 can not go there."));
  EXPECT_EQ(e.steps[3].text,
            QStringLiteral("If it is r5c2: the group's 4 is forced onto column 5, which "
                           "r8c5 also lies on — so 4 can not go there."));
}

TEST(ForcingNetExplanation, SupposeForcedAndContradiction) {
  const HintExplanation e = explain(forcingNet(4));
  EXPECT_EQ(texts(e), qs({
                          "Suppose r2c2 were 4.",
                          "Then r2c5 can only be 6.",
                          "Then r4c5 can only be 1.",
                          "But that runs into a contradiction at r4c9 — so 4 can not go in r2c2.",
                      }));
  // Beat i shows i arrows: the assumption has none yet, and each later node adds the arrow that
  // leads to it.
  EXPECT_EQ(arrowCounts(e), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(e.steps[0].highlight, (std::vector<HintCandidate>{rc(2, 2, 4)}));
  // A forced move is ringed together with the path node before it, so the cause stays visible.
  EXPECT_EQ(e.steps[2].highlight, (std::vector<HintCandidate>{rc(2, 5, 6), rc(4, 5, 1)}));
  // The last beat rings the contradiction first and then the assumption that it refutes.
  EXPECT_EQ(e.steps[3].highlight, (std::vector<HintCandidate>{rc(4, 9, 8), rc(2, 2, 4)}));
  EXPECT_TRUE(e.steps[3].showsEliminations);
  EXPECT_TRUE(std::none_of(e.steps.begin(), e.steps.end(),
                           [](const ExplanationStep &s) { return s.color.has_value(); }));
  EXPECT_FALSE(explain(forcingNet(4), true).steps[1].color.has_value());

  HintTechnique samePath = forcingNet(4);
  // These moves are already told as beats of the path, so listing them again must not double any
  // sentence.
  samePath.forcedMoves = {rc(2, 2, 4), rc(2, 5, 6), rc(4, 5, 1)};
  EXPECT_EQ(explain(samePath), e) << "moves that are the path's own change nothing";

  // With two nodes there is no forced move in between, and the second node is at once the
  // contradiction.
  const HintExplanation two = explain(forcingNet(2));
  EXPECT_EQ(arrowCounts(two), (std::vector<int>{0, 1}));
  EXPECT_EQ(
      two.steps[1].text,
      QStringLiteral("But that runs into a contradiction at r2c5 — so 4 can not go in r2c2."));
}

// The forced moves the path rests on but does not run through come each before the first
// move that needs it, ringed alone, with the arrows of the path shown so far.
TEST(ForcingNetExplanation, ForcedMovesOffThePathComeWhereTheyWereMade) {
  HintTechnique t = forcingNet(4);
  // The list is in the order the moves were made. r7c2 stands before r2c5, and r6c6 and r5c6 stand
  // before r4c5, so they appear at those points. The three moves of the path are not told twice.
  t.forcedMoves = {rc(2, 2, 4), rc(7, 2, 9), rc(2, 5, 6), rc(6, 6, 3), rc(5, 6, 2), rc(4, 5, 1)};
  const HintExplanation e = explain(t);
  EXPECT_EQ(texts(e), qs({
                          "Suppose r2c2 were 4.",
                          "Then r7c2 can only be 9.",
                          "Then r2c5 can only be 6.",
                          "Then r6c6 can only be 3.",
                          "Then r5c6 can only be 2.",
                          "Then r4c5 can only be 1.",
                          "But that runs into a contradiction at r4c9 — so 4 can not go in r2c2.",
                      }));
  // A move off the path adds no arrow: r7c2 stays at 0, and r6c6 and r5c6 stay at the 1 reached
  // with r2c5. Then r4c5 raises it to 2 and the contradiction to 3.
  EXPECT_EQ(arrowCounts(e), (std::vector<int>{0, 0, 1, 1, 1, 2, 3}));
  EXPECT_EQ(e.steps[1].highlight, (std::vector<HintCandidate>{rc(7, 2, 9)}));
  // The partner is r2c2, the previous node of the path, not r7c2, which was shown just before.
  EXPECT_EQ(e.steps[2].highlight, (std::vector<HintCandidate>{rc(2, 2, 4), rc(2, 5, 6)}));
  EXPECT_EQ(e.steps[4].highlight, (std::vector<HintCandidate>{rc(5, 6, 2)}));
  EXPECT_EQ(e.steps[5].highlight, (std::vector<HintCandidate>{rc(2, 5, 6), rc(4, 5, 1)}));
  EXPECT_TRUE(e.steps[6].showsEliminations);
  // The extra moves lengthen the walk but not the conclusion, so the summary equals that of the
  // bare path.
  EXPECT_EQ(e.summary, explain(forcingNet(4)).summary);
}

}  // namespace
