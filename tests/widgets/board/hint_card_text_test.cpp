/*
 * Checks the texts of the hint card, in English and German, for mistakes, placements and
 * eliminations. Each table row brings a fresh engine to a state with a hint on screen; the
 * explanation is then built from that engine, or taken from the row, and hintCardText turns hint,
 * explanation and catalog into the strings compared here. The order matters, because the
 * explanation reads candidates and regions from the engine the hint was set up in. A second test
 * feeds hand-made steps straight to the elimination summary, without an engine.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include "game_fixture.h"
#include "hint_walk.h"
#include "l10n/app_localizations.h"
#include "puzzle/hint_text/hint_explanation_builder.h"
#include "puzzle/hint_text/hint_overlay_support.h"
#include "puzzle/hints/hint_render.h"
#include "widgets/board/hint_card_text.h"

using namespace puzzle;
using namespace widgets;

namespace {

// Loads a language on first use and keeps it for the rest of the run. The map owns the catalogs
// through pointers and drops none, so the returned references stay valid while other languages are
// added.
const AppLocalizations &catalog(const std::string &language) {
  static std::map<std::string, std::unique_ptr<AppLocalizations>> catalogs;
  auto &slot = catalogs[language];
  if (!slot) slot = lookupAppLocalizations(QLocale(QString::fromStdString(language)));
  return *slot;
}

// A mistake hint has no technique and gets an empty explanation. The two callbacks read the
// engine, so it must still be in the state that setUp left it in.
HintExplanation explain(PuzzleEngine &engine, const Hint &hint, const AppLocalizations &l10n) {
  if (!hint.technique) return {};
  return buildExplanation(
      l10n, *hint.technique,
      [&](int cell) { return hint_overlay::_naturalCandidates(engine, cell); },
      [&](int cell) { return hint_overlay::regionOf(engine, cell); }, engine.mapType(), false);
}

}  // namespace

namespace {

using hint_walk::Wanted;

Wanted placement() {
  return [](const HintTechnique &t, PuzzleEngine &) { return t.placement.has_value(); };
}
// Counts steps, not distinct targets, and leaves out subsets, which have their own predicate
// because their card differs.
Wanted eliminations(size_t count) {
  return [count](const HintTechnique &t, PuzzleEngine &) {
    return !t.placement && t.steps.size() == count && !isSubsetAtom(t.atom);
  };
}
Wanted subset(size_t count) {
  return [count](const HintTechnique &t, PuzzleEngine &) {
    return isSubsetAtom(t.atom) && t.steps.size() == count;
  };
}
// Matches on the chain's size, which counts its candidates: net(2) wants a chain of two entries.
Wanted net(size_t links) {
  return [links](const HintTechnique &t, PuzzleEngine &) {
    return t.atom == 26 && t.chain.size() == links;
  };
}
Wanted atom(int id) {
  return [id](const HintTechnique &t, PuzzleEngine &) { return t.atom == id; };
}

// What one card must show in one language. The prose is matched by its beginning only, so an empty
// string there accepts every text.
struct Texts {
  const char *title;
  const char *subtitle;  // null: none
  const char *prose;     // its beginning
  const char *apply;
  bool showMe;
};

// One case of the table. setUp is run once per language, each time on a new engine, so it must not
// keep state between calls.
struct Row {
  const char *name;
  // Sets the engine up and gives the hint on screen.
  std::function<std::shared_ptr<const Hint>(PuzzleEngine &)> setUp;
  Texts en, de;
  // When set, the explanation is this instead of the built one.
  std::optional<HintExplanation> explanation = std::nullopt;
};

// The returned function holds only a view of the line, so the puzzle text has to outlive the table
// row.
std::function<std::shared_ptr<const Hint>(PuzzleEngine &)> walk(std::string_view line,
                                                                Wanted wanted) {
  return [line, wanted](PuzzleEngine &engine) { return hint_walk::walkTo(engine, line, wanted); };
}

// The game is copied into the function, which can therefore load it again for the second language.
// The hint is both requested and shown, as the engine would have it on screen.
std::function<std::shared_ptr<const Hint>(PuzzleEngine &)> mistake(fixture::GameBuilder game) {
  return [game](PuzzleEngine &engine) {
    game.loadInto(engine);
    std::shared_ptr<const Hint> hint = engine.requestHint();
    engine.showHint(hint);
    return hint;
  };
}

// A hand-built elimination of three distinct candidates, one named twice.
std::shared_ptr<const Hint> repeatedTarget(PuzzleEngine &engine) {
  fixture::loadClassic(engine);
  HintTechnique t;
  t.atom = 34;
  t.baseHouses = {{HintHouseType::box, 0}};
  t.coverHouses = {{HintHouseType::row, 0}};
  t.pattern = {{2, 1}};
  // The targets are cells 3, 5, 3 and 20, that is r1c4, r1c6, r1c4 again and r3c3. The card names
  // each once, in order of first appearance, and its button counts 3 although there are four
  // steps.
  t.steps = {HintStep{{{2, 1}}, {3, 1}}, HintStep{{{2, 1}}, {5, 1}}, HintStep{{{1, 1}}, {3, 1}},
             HintStep{{{2, 1}}, {20, 1}}};
  auto hint =
      std::make_shared<const Hint>(Hint::ofTechnique(std::make_shared<const HintTechnique>(t)));
  engine.showHint(hint);
  return hint;
}

// A single beat is not worth stepping through: the card then keeps the summary as its prose and
// offers no "show me". The "two beats" row uses the same hint with its built explanation and gets
// the opposite.
HintExplanation oneBeat() {
  ExplanationStep beat;
  beat.text = "Only beat";
  return HintExplanation{"The summary of one beat.", {beat}};
}

}  // namespace

TEST(HintCardText, EveryKindInEnglishAndGerman) {
  fixture::ensureApplication();
  const Row rows[] = {
      {"erased candidate",
       mistake(fixture::GameBuilder().candidates(2, 0b10110).erase(2, 4)),
       {"Erased candidate at r1c3", nullptr, "You pencilled out the only digit", "Restore it",
        false},
       {"Gestrichener Kandidat in Z1S3", nullptr, "Du hast die einzige Ziffer", "Wiederherstellen",
        false}},
      {"wrong digit",
       mistake(fixture::GameBuilder().place(2, 1)),
       {"Wrong digit at r1c3", nullptr, "The digit you placed there", "Clear it", false},
       {"Falsche Ziffer in Z1S3", nullptr, "Die Ziffer, die du dort", "Leeren", false}},
      {"placement",
       walk(hint_walk::kHard, placement()),
       {"Hidden Single in a Line", "Place 4 at r6c2", "Within column 2, the digit 4", "Place it",
        false},
       {"Versteckter Einer in einer Linie", "Die 4 in Z6S2 setzen", "In Spalte 2 kann die 4",
        "Setzen", false}},
      {"three eliminations",
       walk(hint_walk::kHard, eliminations(3)),
       {"Locked Candidates (Claiming)", "Erase 2 at r1c6, 2 at r2c6, 2 at r3c6",
        "Within column 5, every candidate for 2", "Erase 3 candidates", false},
       {"Gesperrte Kandidaten (Claiming)", "2 in Z1S6, 2 in Z2S6, 2 in Z3S6 streichen",
        "In Spalte 5 liegen alle Kandidaten", "3 Kandidaten streichen", false}},
      {"four eliminations",
       walk(hint_walk::kHard, eliminations(4)),
       {"Locked Candidates (Claiming)", "Erase 7 at r4c3, 7 at r5c2, 7 at r5c3 (+1 more)",
        "Within column 1", "Erase 4 candidates", false},
       {"Gesperrte Kandidaten (Claiming)",
        "7 in Z4S3, 7 in Z5S2, 7 in Z5S3 streichen (+1 weiterer)", "In Spalte 1",
        "4 Kandidaten streichen", false}},
      {"a repeated target",
       repeatedTarget,
       {"Locked Candidates (Pointing)", "Erase 1 at r1c4, 1 at r1c6, 1 at r3c3", "",
        "Erase 3 candidates", false},
       {"Gesperrte Kandidaten (Pointing)", "1 in Z1S4, 1 in Z1S6, 1 in Z3S3 streichen", "",
        "3 Kandidaten streichen", false}},
      {"subset with beats",
       walk(hint_walk::kIrregular, subset(3)),
       {"Naked Pair", nullptr, "Cells r6c1 and r6c3 share only two candidates",
        "Erase 3 candidates", true},
       {"Nacktes Paar", nullptr, "Die Felder Z6S1 und Z6S3", "3 Kandidaten streichen", true}},
      {"subset without beats",
       walk(hint_walk::kIrregular, subset(1)),
       {"Naked Pair", "Erase 5 at r2c7", "Two cells in column 7 share exactly", "Erase 1 candidate",
        false},
       {"Nacktes Paar", "5 in Z2S7 streichen", "Zwei Felder in Spalte 7", "1 Kandidaten streichen",
        false}},
      {"one beat",
       walk(hint_walk::kIrregular, net(2)),
       {"Cell Forcing Net", "Erase 9 at r5c3", "The summary of one beat.", "Erase 1 candidate",
        false},
       {"Feld-Forcing-Net", "9 in Z5S3 streichen", "The summary of one beat.",
        "1 Kandidaten streichen", false},
       oneBeat()},
      {"two beats",
       walk(hint_walk::kIrregular, net(2)),
       {"Cell Forcing Net", "Erase 9 at r5c3", "Assume 9 in r5c3", "Erase 1 candidate", true},
       {"Feld-Forcing-Net", "9 in Z5S3 streichen", "Nimmt man die 9 in Z5S3 an",
        "1 Kandidaten streichen", true}},
      {"irregular map",
       walk(hint_walk::kIrregular, atom(34)),
       {"Locked Candidates (Pointing)", "Erase 5 at r1c3, 5 at r8c3",
        "Within this group, every candidate", "Erase 2 candidates", false},
       {"Gesperrte Kandidaten (Pointing)", "5 in Z1S3, 5 in Z8S3 streichen",
        "In diesem Gebiet liegen", "2 Kandidaten streichen", false}},
  };
  // Each language gets its own engine, so nothing shown or changed for English carries over to
  // German.
  for (const Row &row : rows) {
    for (const char *language : {"en", "de"}) {
      SCOPED_TRACE(std::string(row.name) + " " + language);
      PuzzleEngine engine;
      const std::shared_ptr<const Hint> hint = row.setUp(engine);
      // The hint is dereferenced below, so a walk that finds nothing has to end the test here.
      ASSERT_TRUE(hint);
      const AppLocalizations &l10n = catalog(language);
      const Texts &want = std::string(language) == "en" ? row.en : row.de;
      const auto text = widgets::detail::hintCardText(
          *hint, row.explanation ? *row.explanation : explain(engine, *hint, l10n), l10n,
          engine.mapType());
      EXPECT_EQ(text.mistake, hint->mistake.has_value());
      EXPECT_EQ(text.title.toStdString(), want.title);
      EXPECT_EQ(text.subtitle ? text.subtitle->toStdString() : "<none>",
                want.subtitle ? want.subtitle : "<none>");
      EXPECT_TRUE(text.prose.startsWith(QString::fromUtf8(want.prose))) << text.prose.toStdString();
      EXPECT_EQ(text.applyLabel.toStdString(), want.apply);
      EXPECT_EQ(text.showMe, want.showMe);
    }
  }
}

TEST(HintCardText, SummaryOfEliminations) {
  const AppLocalizations &en = catalog("en");
  // Builds steps that have targets but no sources, since only the targets enter the summary.
  const auto steps = [](std::initializer_list<HintCandidate> targets) {
    std::vector<HintStep> out;
    for (const HintCandidate &t : targets) out.push_back(HintStep{{}, t});
    return out;
  };
  struct Case {
    std::vector<HintStep> steps;
    const char *summary;
  };
  // No step gives the general label. Duplicates go before the limit of three is applied: five
  // steps with three distinct targets name all three and add no "more", while six distinct ones
  // name three and count the other 3.
  const Case cases[] = {
      {{}, "Apply technique"},
      {steps({{0, 1}}), "Erase 1 at r1c1"},
      {steps({{0, 1}, {0, 1}, {80, 9}}), "Erase 1 at r1c1, 9 at r9c9"},
      {steps({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}),
       "Erase 1 at r1c1, 1 at r1c2, 1 at r1c3 (+3 more)"},
      {steps({{0, 1}, {1, 1}, {0, 1}, {2, 1}, {1, 1}}), "Erase 1 at r1c1, 1 at r1c2, 1 at r1c3"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(summarizeEliminations(c.steps, en).toStdString(), c.summary);
  }
  // Cells 9 and 10 open the second row, r2c1 and r2c2. The Japanese text has its own order of cell
  // and digit and its own separator.
  EXPECT_EQ(summarizeEliminations(steps({{9, 2}, {10, 3}}), catalog("ja")).toStdString(),
            "R2C1の2、R2C2の3を消す");
}
