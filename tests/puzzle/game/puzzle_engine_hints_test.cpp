/*
 * Checks how the engine finds a player's mistake, keeps and shows hints, and produces one on
 * request. A request first obtains a verdict with the solution from the engine library and keeps
 * it until another load. It then names a wrong digit if there is one, and otherwise looks for a
 * logical technique. Requesting only returns a hint; showHint puts it on display, marks hints as
 * used and notifies. Most tests compare against the known solution of one easy puzzle, and one
 * forces the verdict through a replaced library function.
 */
#include <QCoreApplication>

#include <cstdio>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "hint_game.h"
#include "replaced_symbol.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/engine_library.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "sudoku_engine.h"

using namespace puzzle;
using namespace solver;

namespace {

using fixture::Counter;
using namespace hint_game;

class PuzzleEngineHintsTest : public ::testing::Test {
 protected:
  PuzzleEngine engine;
  // Indexed by cell, so solution[2] is 4.
  std::vector<int> solution = digitsOf(kEasySolution);

  void SetUp() override { fixture::GameBuilder(kEasyPuzzle).loadInto(engine); }
};

// Builds a game from each list of steps and checks which mistake is named. Digits without a log
// entry come first, ordered by cell; logged moves follow in the order played. An erased candidate
// counts only if it was the cell's solution digit.
TEST_F(PuzzleEngineHintsTest, EarliestMistakeFollowsTheMoveLog) {
  // Open cells used: 2 (solution 4), 3 (6), 5 (8), 6 (9); wrong digits are 1.
  struct Step {
    char kind;  // 'p' play, 'u' digit loaded with the game, 'e' erase a candidate, 'c' clear
    // The digit plays no part in a 'c' step.
    int cell, digit;
  };
  // In the refilled case, cells 2 and 5 both get a wrong 1, then cell 2 is cleared and filled
  // again. Its last placement is now later than that of cell 5, so cell 5 is named.
  const struct {
    const char *name;
    std::vector<Step> steps;
    std::optional<EarliestMistake> expected;
  } cases[] = {
      {"no mistake", {{'p', 2, 4}, {'p', 3, 6}}, std::nullopt},
      {"unlogged digit before logged ones",
       {{'p', 2, 1}, {'u', 6, 1}},
       EarliestMistake{6, 1, false}},
      {"unlogged digits by cell", {{'u', 6, 1}, {'u', 5, 1}}, EarliestMistake{5, 1, false}},
      {"earlier placement wins", {{'p', 5, 1}, {'p', 2, 1}}, EarliestMistake{5, 1, false}},
      {"refilled cell ranks by its last placement",
       {{'p', 2, 1}, {'p', 5, 1}, {'c', 2, 0}, {'p', 2, 1}},
       EarliestMistake{5, 1, false}},
      {"erased solution digit", {{'p', 3, 6}, {'e', 2, 4}}, EarliestMistake{2, 4, true}},
      {"erasure ranks among placements", {{'e', 2, 4}, {'p', 5, 1}}, EarliestMistake{2, 4, true}},
      {"erased other digit is fine", {{'e', 2, 1}}, std::nullopt},
  };
  for (const auto &c : cases) {
    fixture::GameBuilder game(kEasyPuzzle);
    for (int cell = 0; cell < 81; ++cell) {
      // 1022 sets bits 1 to 9, so each open cell starts with all its candidates and an 'e' step
      // has a digit to take away.
      if (kEasyPuzzle[static_cast<size_t>(cell)] == '.') game.candidates(cell, 1022);
    }
    // The order of the steps matters, since it becomes the order of the move log.
    for (const Step &s : c.steps) {
      if (s.kind == 'u') game.digit(s.cell, s.digit);
      if (s.kind == 'p') game.place(s.cell, s.digit);
      if (s.kind == 'c') game.clear(s.cell);
      if (s.kind == 'e') game.erase(s.cell, s.digit);
    }
    PuzzleEngine e;
    game.loadInto(e);
    std::optional<EarliestMistake> found = e.firstError(solution);
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.name;
    // Neither side has a mistake, so there are no fields to compare.
    if (!found) continue;
    EXPECT_EQ(found->cell, c.expected->cell) << c.name;
    EXPECT_EQ(found->digit, c.expected->digit) << c.name;
    EXPECT_EQ(found->erased, c.expected->erased) << c.name;
  }
}

TEST_F(PuzzleEngineHintsTest, ErasedSolutionDigitWithoutLogEntryIsNoMistake) {
  // The assistant took the 4 out, not the player.
  PuzzleEngine e;
  // Clears bit 4 from the full mask, giving 1006. Cell 2 lacks its solution digit, just as after
  // an erasure, but the log holds no move for it.
  fixture::GameBuilder(kEasyPuzzle).candidates(2, 1022 & ~(1 << 4)).loadInto(e);
  EXPECT_FALSE(e.firstError(solution).has_value());
}

TEST_F(PuzzleEngineHintsTest, CellsWithoutASolutionDigitAreNeverWrong) {
  // Both cells are wrong, as their solution digits are 4 and 6. Cell 2 is played first, which the
  // last check relies on.
  engine.setUserAnswer(2, 1);
  engine.setUserAnswer(3, 1);
  std::vector<int> partial = solution;
  // Only the two wrongly filled cells lose their valid solution digit, becoming 0 and 10, so
  // neither may be judged.
  partial[2] = 0;
  partial[3] = 10;
  const struct {
    const char *name;
    std::vector<int> solution;
  } cases[] = {
      {"no solution", {}},
      {"all zero", std::vector<int>(81, 0)},
      {"digits outside 1..9", partial},
  };
  for (const auto &c : cases) EXPECT_FALSE(engine.firstError(c.solution).has_value()) << c.name;
  // With the real digits both are wrong; the one played first is named.
  EXPECT_EQ(engine.firstError(solution)->cell, 2);
}

// Follows the notification count through showing, replacing and dismissing hints; calls that
// change nothing must not add to it.
TEST_F(PuzzleEngineHintsTest, ShowingHintsNotifiesAndMarksUse) {
  Counter changes(engine);
  auto first = std::make_shared<const Hint>(Hint::ofMistake({2, 0}));
  engine.showHint(first);
  EXPECT_EQ(changes.count, 2);  // hints used, then the hint
  EXPECT_TRUE(engine.hintsUsed());
  EXPECT_EQ(engine.hint(), first);

  engine.setExplainStep(std::make_shared<const ExplanationStep>());
  EXPECT_EQ(changes.count, 3);
  // Setting the step that is already shown is no change.
  engine.setExplainStep(engine.explainStep());
  EXPECT_EQ(changes.count, 3);

  auto second = std::make_shared<const Hint>(Hint::ofMistake({3, 0}));
  // Adds one notification, not two, because hints are already marked as used. The new hint also
  // takes down the step that explained the old one.
  engine.showHint(second);
  EXPECT_EQ(changes.count, 4);
  EXPECT_EQ(engine.explainStep(), nullptr);
  engine.showHint(second);
  EXPECT_EQ(changes.count, 4);

  engine.dismissHint();
  EXPECT_EQ(changes.count, 5);
  EXPECT_EQ(engine.hint(), nullptr);
  // The mark outlives the hint, so marking again below sends nothing.
  EXPECT_TRUE(engine.hintsUsed());
  engine.markHintUsed();
  EXPECT_EQ(changes.count, 5);
}

// The first call keeps 35 and 19 and drops the repeated 35; the second adds only 200. Order is
// that of first arrival, and no notification is sent.
TEST_F(PuzzleEngineHintsTest, CommittedEliminationsKeepTheirFirstPlace) {
  Counter changes(engine);
  engine.commitEliminations({35, 19, 35});
  engine.commitEliminations({19, 200, 35});
  EXPECT_EQ(engine.committedEliminations(), (std::vector<int>{35, 19, 200}));
  EXPECT_EQ(changes.count, 0);
}

TEST_F(PuzzleEngineHintsTest, RequestClassifiesThroughTheEngineOnce) {
  PuzzleEngine e;
  e.loadFromFFI(fixture::loadedInstance(kEasyPuzzle), std::vector<int>(9, 0));
  std::shared_ptr<const Hint> hint = e.requestHint();
  ASSERT_TRUE(e.classification().has_value());
  EXPECT_EQ(e.classification()->solution, solution);
  ASSERT_TRUE(hint && hint->technique && hint->technique->placement);
  const HintCandidate place = *hint->technique->placement;
  // The cell indexes the solution, so the proposed digit must be the one that belongs there.
  EXPECT_EQ(place.digit, solution[place.cell]);
  // A wrong digit is named before any logic.
  e.setUserAnswer(2, 1);
  hint = e.requestHint();
  ASSERT_TRUE(hint && hint->mistake);
  EXPECT_EQ(*hint->mistake, (HintMistake{2, 0}));
}

TEST_F(PuzzleEngineHintsTest, RequestWithoutGameGivesNothing) {
  // A generation that finds nothing leaves no game, and the old verdict with it.
  ASSERT_TRUE(engine.requestHint());
  GenerationHooks nothingFound;
  // Answers at once with nothing found, so no gate is needed.
  nothingFound.work = [](uintptr_t, SudokuMapType, SudokuAdjType, SudokuDifficulty) {
    return std::optional<std::vector<int>>();
  };
  QFuture<bool> done = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal,
                                                SudokuDifficulty::easy, nothingFound);
  ASSERT_TRUE(fixture::waitFor(done));
  ASSERT_EQ(engine.ffi(), nullptr);
  // The verdict is still held, so the empty answer below comes from the lack of a game and not
  // from a lack of a verdict.
  ASSERT_TRUE(engine.classification().has_value());
  EXPECT_EQ(engine.requestHint(), nullptr);
}

// With the assistant off a request gives a placement and leaves the hint cache empty; with it on,
// the request fills the cache, and the next one is served from it.
TEST_F(PuzzleEngineHintsTest, RequestUsesTheKeptVerdictAndTheAssistantChoosesTheMode) {
  Counter changes(engine);
  std::shared_ptr<const Hint> placement = engine.requestHint();
  ASSERT_TRUE(placement && placement->technique);
  EXPECT_TRUE(placement->technique->placement.has_value());
  EXPECT_TRUE(engine.hintCache().empty());
  const PuzzleClassification *kept = &*engine.classification();

  engine.toggleDigitAssistant();
  std::shared_ptr<const Hint> step = engine.requestHint();
  ASSERT_TRUE(step && step->technique);
  EXPECT_FALSE(engine.hintCache().empty());
  // Compares pointers: the same technique object comes back, not an equal one built anew.
  EXPECT_EQ(engine.requestHint()->technique, step->technique);
  EXPECT_EQ(&*engine.classification(), kept);
  EXPECT_EQ(changes.count, 1);  // the assistant's switch; requests send none
  // Requests leave the display alone; a caller has to pass the hint to showHint.
  EXPECT_EQ(engine.hint(), nullptr);
}

// The engine's verdict, forced: a refusal, or the classic puzzle's solution.
int classifyCalls = 0;
bool classifyRefuses = false;
// Replaces the library's classification. A refusal returns 0 and leaves the output untouched;
// otherwise the output is filled and 1 returned. It counts both kinds of call, and is steered
// through globals because a plain function has no other way to reach the test.
int32_t forcedClassify(SudokuEngine *, int32_t, int32_t, SudokuClassifyResultNative *out) {
  ++classifyCalls;
  if (classifyRefuses) return 0;
  // Read back by the test as SudokuDifficulty::easy.
  out->difficulty = 1;
  out->solveLevel = 1;
  out->hasSolution = out->unique = out->complete = 1;
  const std::vector<int> solution = digitsOf(kEasySolution);
  for (int cell = 0; cell < 81; ++cell) {
    out->solution[cell] = solution[cell];
    out->cellTechniques[cell] = 31;
  }
  // Limited to the size of the array and always terminated.
  std::snprintf(out->method, sizeof out->method, "logic");
  return 1;
}

// The call count tells whether the verdict was asked for again: two refusals make 2, the first
// answer makes 3, a request served from the kept verdict stays at 3, and the request after a load
// makes 4.
TEST_F(PuzzleEngineHintsTest, VerdictIsAskedUntilTheEngineGivesOneThenKept) {
  const fixture::Replaced<EngineSymbol::classifyHandle> replaced(&forcedClassify);
  PuzzleEngine e;
  e.loadFromFFI(fixture::loadedInstance(kEasyPuzzle), std::vector<int>(9, 0));
  // Set to zero after the load, so that only calls caused by requests are counted.
  classifyCalls = 0;
  classifyRefuses = true;
  EXPECT_EQ(e.requestHint(), nullptr);
  EXPECT_EQ(e.requestHint(), nullptr);
  EXPECT_EQ(classifyCalls, 2);
  EXPECT_FALSE(e.classification().has_value());

  classifyRefuses = false;
  std::shared_ptr<const Hint> hint = e.requestHint();
  ASSERT_TRUE(hint && hint->technique);
  EXPECT_EQ(e.classification()->solution, solution);
  EXPECT_EQ(e.classification()->difficulty, SudokuDifficulty::easy);
  EXPECT_EQ(e.classification()->method, "logic");
  EXPECT_EQ(e.classification()->cellTechniques, std::vector<int>(81, 31));
  // Asking again would now be refused, so a hint here shows that the kept verdict was used.
  classifyRefuses = true;
  EXPECT_NE(e.requestHint(), nullptr);
  EXPECT_EQ(classifyCalls, 3);

  // A load forgets the verdict.
  e.loadFromFFI(fixture::loadedInstance(kEasyPuzzle), std::vector<int>(9, 0));
  EXPECT_EQ(e.requestHint(), nullptr);
  EXPECT_EQ(classifyCalls, 4);
}

}  // namespace
