/*
 * Applies shown hints to a real engine and checks the cells afterwards. Each case builds a game,
 * takes either the engine's own hint or one made by hand, shows it, applies it and runs a check of
 * its own. A counter attached just before applying shows that listeners hear of a whole hint once,
 * and only when the event loop runs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "game_fixture.h"
#include "puzzle/game/puzzle_engine.h"
#include "widgets/board/hint_card_text.h"

using namespace puzzle;

namespace {

constexpr int bit(int digit) { return 1 << digit; }

std::shared_ptr<const Hint> techniqueHint(HintTechnique t) {
  return std::make_shared<const Hint>(Hint::ofTechnique(std::make_shared<const HintTechnique>(t)));
}

// In the classic puzzle cell 0 is the given 5, cell 2 is open with candidates 1, 2 and 4
// (solution 4), cell 3 is open with solution 6.
struct Case {
  const char *name;
  fixture::GameBuilder game;
  // The hint shown: the engine's own when null.
  std::function<std::shared_ptr<const Hint>(PuzzleEngine &)> hint;
  std::function<void(PuzzleEngine &)> check;
};

}  // namespace

TEST(ApplyHint, EachKindOnTheRealEngine) {
  fixture::ensureApplication();
  LoadOptions stepMode;
  stepMode.digitAssistant = true;
  const Case cases[] = {
      {"erased candidate comes back",
       fixture::GameBuilder().candidates(2, bit(1) | bit(2) | bit(4)).erase(2, 4), nullptr,
       [](PuzzleEngine &e) { EXPECT_EQ(e.cell(2)->candidates & bit(4), bit(4)); }},
      {"wrong digit cleared", fixture::GameBuilder().place(2, 1), nullptr,
       [](PuzzleEngine &e) { EXPECT_EQ(e.cell(2)->userDigit, 0); }},
      {"placement in a cell showing candidates",
       fixture::GameBuilder().candidates(2, bit(1) | bit(2) | bit(4)),
       [](PuzzleEngine &) {
         HintTechnique t;
         t.placement = HintCandidate{2, 4};
         return techniqueHint(t);
       },
       [](PuzzleEngine &e) {
         EXPECT_EQ(e.cell(2)->userDigit, 4);
         EXPECT_FALSE(e.cell(2)->smallMode);
         EXPECT_EQ(e.selectedCell(), 2);
       }},
      {"eliminations: a repeated candidate, a given and a filled target",
       fixture::GameBuilder()
           .options(stepMode)
           .candidates(2, bit(1) | bit(2) | bit(4), false)
           .place(3, 6),
       [](PuzzleEngine &) {
         HintTechnique t;
         t.atom = 34;
         // Digit 1 of cell 2 comes twice, cell 0 is a given, cell 3 is already filled and 7 is not
         // among cell 2's candidates; none of these may upset the other steps.
         t.steps = {HintStep{{}, {2, 1}}, HintStep{{}, {0, 5}}, HintStep{{}, {2, 1}},
                    HintStep{{}, {3, 6}}, HintStep{{}, {2, 2}}, HintStep{{}, {2, 7}}};
         return techniqueHint(t);
       },
       [](PuzzleEngine &e) {
         // Candidates 1, 2 and 4 lose 1 and 2, leaving 4.
         EXPECT_EQ(e.cell(2)->candidates & (bit(1) | bit(2) | bit(4)), bit(4));
         EXPECT_TRUE(e.cell(2)->smallMode);
         EXPECT_EQ(e.cell(0)->given, 1);
         EXPECT_FALSE(e.cell(0)->smallMode);
         EXPECT_EQ(e.cell(3)->userDigit, 6);
         EXPECT_FALSE(e.cell(3)->smallMode);
         // Entries are cell * 16 + digit, so cell 2 with digit 7 is 39. Six steps give five
         // entries because the repeated one counts once, while targets with nothing to erase are
         // still recorded. Sorted because the order isn't part of the check.
         std::vector<int> committed = e.committedEliminations();
         std::sort(committed.begin(), committed.end());
         EXPECT_EQ(committed,
                   (std::vector<int>{0 * 16 + 5, 2 * 16 + 1, 2 * 16 + 2, 2 * 16 + 7, 3 * 16 + 6}));
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PuzzleEngine engine;
    c.game.loadInto(engine);
    std::shared_ptr<const Hint> hint = c.hint ? c.hint(engine) : engine.requestHint();
    ASSERT_TRUE(hint);
    engine.showHint(hint);
    // Delivers notifications left from loading and showing, so that the counter sees only those of
    // applyHint.
    QCoreApplication::processEvents();
    fixture::Counter counter(engine);
    widgets::detail::applyHint(engine);
    EXPECT_EQ(engine.hint(), nullptr);
    // No listener is told inside applyHint; the changes come as one notification when events are
    // next processed, however many cells they touch.
    EXPECT_EQ(counter.count, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, 1);
    c.check(engine);
    engine.dispose();
  }
}

TEST(ApplyHint, WithoutAHintNothingHappens) {
  fixture::ensureApplication();
  PuzzleEngine engine;
  fixture::loadClassic(engine);
  QCoreApplication::processEvents();
  fixture::Counter counter(engine);
  // Kept to compare with, so a change made without a notification would show too.
  const GameCells before = engine.cells();
  widgets::detail::applyHint(engine);
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.count, 0);
  EXPECT_EQ(engine.cells(), before);
  engine.dispose();
}
