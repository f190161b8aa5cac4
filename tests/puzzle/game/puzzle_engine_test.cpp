/*
 * Checks the engine's basic life: its empty state, gathered notifications, loading and restoring
 * games, release of instances and the views a player sees. The engine disposes the instance it
 * holds when another replaces it or when it is disposed itself, even if a test still has a
 * reference. Outside a batch a change notifies at once; inside one, the notice is posted to the
 * event loop after the outermost batch ends. Tests therefore deliver posted events by hand and
 * compare counts before and after.
 */
#include "puzzle/game/puzzle_engine.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

#include "game_fixture.h"
#include "models/saved_game.h"
#include "puzzle/binding/puzzle_ffi.h"

using namespace puzzle;
using namespace solver;
using namespace models;

namespace {

using fixture::Counter;

// Delivers what has been posted without running an event loop, so a test decides the exact moment.
void deliverQueued() { QCoreApplication::sendPostedEvents(); }

// Sets only the board and the difficulty; the other fields keep their defaults, and tests
// overwrite the ones they need.
SavedGameFields classicGame() {
  SavedGameFields game;
  game.puzzleBytes = fixture::stateFromClues(fixture::kClassicPuzzle);
  game.difficulty = SudokuDifficulty::easy;
  return game;
}

class PuzzleEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture::ensureApplication(); }
};

}  // namespace

// All 81 cells count as open, though asking for one gives nothing because no game is loaded.
TEST_F(PuzzleEngineTest, NewEngineHasNoGame) {
  PuzzleEngine engine;
  EXPECT_EQ(engine.ffi(), nullptr);
  EXPECT_EQ(engine.distance(), 81);
  EXPECT_FALSE(engine.snapshotBytes().has_value());
  EXPECT_FALSE(engine.cell(0).has_value());
  EXPECT_EQ(engine.selectedCell(), -1);
  EXPECT_EQ(engine.colorMap(), std::vector<int>(9, 0));
  EXPECT_EQ(engine.difficulty(), SudokuDifficulty::moderate);
  EXPECT_EQ(engine.maxedDigits(), (std::array<bool, 10>{}));
  EXPECT_FALSE(engine.areNeighbors(0, 1));
}

// However many changes a batch holds, at most one notification follows, and only once events are
// delivered.
TEST_F(PuzzleEngineTest, BatchingGathersNotificationsIntoOne) {
  struct Case {
    const char *name;
    int notifies;
    bool throws;
    bool disposeBeforeDelivery;
    int delivered;
  };
  const Case cases[] = {
      {"two changes", 2, false, false, 1},
      {"no change", 0, false, false, 0},
      {"an error inside", 1, true, false, 1},
      {"disposed before delivery", 2, false, true, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PuzzleEngine engine;
    Counter counter(engine);
    int duringChange = -1;
    auto change = [&] {
      // Each tick is one change that would notify on its own, and also adds a second that can be
      // checked at the end.
      for (int i = 0; i < c.notifies; ++i) engine.tickSecond();
      // Delivering inside the batch shows that nothing was posted early.
      deliverQueued();
      duringChange = counter.count;
      if (c.throws) throw std::runtime_error("inside");
    };
    if (c.throws) {
      // The exception reaches the caller, but the batch still closes and the change made before
      // the throw is still announced.
      EXPECT_THROW(engine.changeQuietly(change), std::runtime_error);
    } else {
      engine.changeQuietly(change);
    }
    EXPECT_EQ(duringChange, 0);
    EXPECT_FALSE(engine.quiet());
    EXPECT_EQ(counter.count, 0) << "delivered before the event loop turned";
    // The notification is already waiting at this point; disposal must keep it from arriving.
    if (c.disposeBeforeDelivery) engine.dispose();
    deliverQueued();
    EXPECT_EQ(counter.count, c.delivered);
    // Only the notice is held back, not the change itself: two ticks give two seconds, even when
    // the engine was disposed before delivery.
    EXPECT_EQ(engine.elapsedSeconds(), c.notifies);
  }
}

// The end of the inner batch must not end the outer one, so three ticks give a single
// notification.
TEST_F(PuzzleEngineTest, NestedBatchEndsWithTheOuterOne) {
  PuzzleEngine engine;
  Counter counter(engine);
  engine.changeQuietly([&] {
    engine.tickSecond();
    engine.changeQuietly([&] { engine.tickSecond(); });
    EXPECT_TRUE(engine.quiet());
    engine.tickSecond();
    deliverQueued();
    EXPECT_EQ(counter.count, 0);
  });
  deliverQueued();
  EXPECT_EQ(counter.count, 1);
  // Outside a batch the notification arrives at once, without delivering posted events.
  engine.tickSecond();
  EXPECT_EQ(counter.count, 2);
}

// Fills the engine with leftovers of a played game, loads another one and checks what is reset,
// taken over or kept. Square maps ignore the saved colours in favour of an alternating pattern;
// irregular maps show them as saved.
TEST_F(PuzzleEngineTest, LoadRulesForColoursAndLists) {
  struct Case {
    SudokuMapType map;
    std::vector<int> saved;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {SudokuMapType::square, {3, 3, 3, 3, 3, 3, 3, 3, 3}, {0, 1, 0, 1, 0, 1, 0, 1, 0}},
      {SudokuMapType::irregular, {3, 2, 1, 0, 3, 2, 1, 0, 3}, {3, 2, 1, 0, 3, 2, 1, 0, 3}},
  };
  // A game played some way: solved, with its last three steps undone back to a loaded step
  // in pencil with cell 5 selected, hinted, with a committed elimination and a scan.
  const std::string almostSolved = fixture::solutionWithHoles({2, 3});
  // Lies at the bottom of the undo stack, so the third undo returns to it and selects cell 5 in
  // pencil mode.
  const UndoEntry pencilStep{fixture::stateFromClues(almostSolved), 5, SudokuMarker::pencil, true,
                             false};
  for (const Case &c : cases) {
    PuzzleEngine engine;
    fixture::GameBuilder(almostSolved)
        .kind(c.map, SudokuAdjType::normal)
        .options({.undoStack = {pencilStep}})
        .loadInto(engine);
    engine.setHighlightedDigit(7);
    engine.setUserAnswer(2, 4);
    engine.setUserAnswer(3, 6);
    // Remains set although the undo steps reopen both cells, so the load is what has to clear it.
    ASSERT_TRUE(engine.solved());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(engine.undo());
    // Leaves a verdict and a filled hint cache for the load to drop.
    ASSERT_TRUE(engine.requestHint());
    engine.commitEliminations({33});
    engine.setCropSource(QByteArray("photo"));
    engine.setScanImage(QByteArray("png"), QString("note"));
    // These assertions make sure the state to be reset is really there; otherwise the checks after
    // the load could pass without the load doing anything.
    ASSERT_EQ(engine.selectedCell(), 5);
    ASSERT_EQ(engine.marker(), SudokuMarker::pencil);
    ASSERT_TRUE(engine.solved() && engine.classification().has_value());
    ASSERT_FALSE(engine.moveLog().empty() || engine.hintCache().empty() ||
                 engine.redoList().empty());

    // A copy, because the load empties the redo list it comes from.
    const UndoEntry given = engine.redoList().front();
    Counter counter(engine);
    // No kind is passed here, so the one given through the builder is what sets the two colour
    // cases apart.
    engine.loadFromFFI(fixture::loadedInstance(fixture::kClassicPuzzle), c.saved,
                       {.elapsedSeconds = 42, .hintsUsed = true, .undoStack = {given, given}});
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(engine.colorMap(), c.shown);
    EXPECT_EQ(engine.undoList().size(), 2u);
    EXPECT_TRUE(engine.redoList().empty());
    EXPECT_TRUE(engine.moveLog().empty());
    EXPECT_TRUE(engine.committedEliminations().empty());
    EXPECT_TRUE(engine.hintCache().empty());
    EXPECT_FALSE(engine.classification().has_value());
    EXPECT_EQ(engine.selectedCell(), -1);
    EXPECT_EQ(engine.marker(), SudokuMarker::pen);
    EXPECT_FALSE(engine.solved());
    EXPECT_FALSE(engine.digitAssistant());
    EXPECT_FALSE(engine.cropSource().has_value());
    EXPECT_FALSE(engine.scanImage().has_value());
    EXPECT_FALSE(engine.scanNote().has_value());
    // The highlighted digit is not part of the game and survives the load.
    EXPECT_EQ(engine.highlightedDigit(), 7);
    EXPECT_EQ(engine.elapsedSeconds(), 42);
    EXPECT_TRUE(engine.hintsUsed());
    EXPECT_EQ(engine.clueCount(), 30);
    EXPECT_EQ(engine.userFilledCount(), 0);
    EXPECT_EQ(engine.cell(2)->userDigit, 0);
  }
}

TEST_F(PuzzleEngineTest, LoadingTakesDownTheHintOfThePreviousPuzzle) {
  PuzzleEngine engine;
  engine.loadFromFFI(fixture::loadedInstance(fixture::kClassicPuzzle), std::vector<int>(9, 0));
  engine.showHint(std::make_shared<Hint>(Hint::ofMistake({4, 0})));
  engine.setExplainStep(std::make_shared<ExplanationStep>());
  ASSERT_TRUE(loadSavedGame(engine, classicGame()));
  EXPECT_EQ(engine.hint(), nullptr);
  EXPECT_EQ(engine.explainStep(), nullptr);
}

TEST_F(PuzzleEngineTest, ReloadingTheHeldInstanceKeepsItAlive) {
  PuzzleEngine engine;
  auto instance = fixture::loadedInstance(fixture::kClassicPuzzle);
  engine.loadFromFFI(instance, std::vector<int>(9, 0));
  engine.setUserAnswer(2, 4);
  // Loading the instance already held must not dispose it as if it were the previous one. The
  // played 4 is still there because it lives in the instance.
  engine.loadFromFFI(instance, std::vector<int>(9, 0));
  EXPECT_FALSE(instance->disposed());
  EXPECT_EQ(engine.cell(2)->userDigit, 4);
  // The classic puzzle has 30 clues, so 51 cells are open at first, and one has been filled.
  EXPECT_EQ(engine.distance(), 50);

  auto other = fixture::loadedInstance(fixture::kClassicPuzzle);
  engine.loadFromFFI(other, std::vector<int>(9, 0));
  EXPECT_TRUE(instance->disposed());
  engine.dispose();
  EXPECT_TRUE(other->disposed());
  EXPECT_EQ(engine.ffi(), nullptr);
}

// Each field is given a value unlike its default, so one that was not passed on would show. The
// irregular kind matters for the colours, which a square map would replace.
TEST_F(PuzzleEngineTest, SavedGameLoadsWithItsFieldsAndSteps) {
  SavedGameFields game = classicGame();
  game.mapType = SudokuMapType::irregular;
  game.adjType = SudokuAdjType::xSudoku;
  game.colorMap = {0, 1, 2, 3, 0, 1, 2, 3, 0};
  game.elapsedSeconds = 77;
  game.digitAssistant = true;
  game.checkAnswer = true;
  game.hadCheckError = true;
  game.receivedProgress = true;
  game.undoStack = {UndoEntry{game.puzzleBytes, 3, SudokuMarker::pen, false, false}};
  game.redoStack = {UndoEntry{game.puzzleBytes, 4, SudokuMarker::pen, false, false}};

  PuzzleEngine engine;
  ASSERT_TRUE(loadSavedGame(engine, game));
  EXPECT_EQ(engine.mapType(), SudokuMapType::irregular);
  EXPECT_EQ(engine.adjType(), SudokuAdjType::xSudoku);
  EXPECT_EQ(engine.difficulty(), SudokuDifficulty::easy);
  EXPECT_EQ(engine.colorMap(), game.colorMap);
  EXPECT_EQ(engine.elapsedSeconds(), 77);
  EXPECT_TRUE(engine.digitAssistant() && engine.checkAnswer() && engine.hadCheckError());
  EXPECT_TRUE(engine.receivedProgress());
  EXPECT_FALSE(engine.hintsUsed());
  EXPECT_EQ(engine.undoStack(), game.undoStack);
  EXPECT_EQ(engine.redoStack(), game.redoStack);
  EXPECT_EQ(engine.distance(), 51);
}

// A restore that fails must leave the current game, its kind and its undo step as they were, send
// nothing and dispose the instance it made.
TEST_F(PuzzleEngineTest, FailedRestoreReleasesTheNewInstanceAndChangesNothing) {
  PuzzleEngine engine;
  ASSERT_TRUE(loadSavedGame(engine, classicGame()));
  engine.setUserAnswer(2, 4);
  const auto before = engine.snapshotBytes();

  SavedGameFields broken = classicGame();
  // Gives the state a length the load refuses.
  broken.puzzleBytes.resize(5183);
  // Would show up below if the kind were applied before the board was accepted.
  broken.mapType = SudokuMapType::irregular;
  std::vector<std::shared_ptr<PuzzleFFI>> made;
  Counter counter(engine);
  EXPECT_FALSE(loadSavedGame(engine, broken, [&] {
    // Keeps a reference to each instance made, so its disposal can be checked after the failed
    // load.
    made.push_back(std::make_shared<PuzzleFFI>());
    return made.back();
  }));
  for (const auto &instance : made) EXPECT_TRUE(instance->disposed());
  EXPECT_EQ(counter.count, 0);
  EXPECT_EQ(engine.mapType(), SudokuMapType::square);
  EXPECT_EQ(engine.snapshotBytes(), before);
  EXPECT_EQ(engine.undoList().size(), 1u);
}

// The helper passes on the work's result and disposes its engine both on a normal return and when
// the work throws.
TEST_F(PuzzleEngineTest, ScratchEngineIsDisposedAfterWork) {
  PuzzleEngine *seen = nullptr;
  std::shared_ptr<PuzzleFFI> instance;
  const int distance = withScratchEngine([&](PuzzleEngine &engine) {
    seen = &engine;
    instance = fixture::loadedInstance(fixture::kClassicPuzzle);
    engine.loadFromFFI(instance, std::vector<int>(9, 0));
    return engine.distance();
  });
  EXPECT_EQ(distance, 51);
  EXPECT_TRUE(instance->disposed());

  // Dropped so that the last check cannot succeed on the first half's instance, which is already
  // disposed.
  instance.reset();
  EXPECT_THROW(withScratchEngine([&](PuzzleEngine &engine) -> int {
                 instance = fixture::loadedInstance(fixture::kClassicPuzzle);
                 engine.loadFromFFI(instance, std::vector<int>(9, 0));
                 throw std::logic_error("work failed");
               }),
               std::logic_error);
  EXPECT_TRUE(instance->disposed());
  (void)seen;
}

TEST_F(PuzzleEngineTest, ColourMapsAndReadOnlyViews) {
  PuzzleEngine engine;
  Counter counter(engine);
  // The rotation shifts the colours, not their positions: 2 is added to each and 4 wraps to 0, so
  // 0, 1, 2, 3 becomes 2, 3, 0, 1.
  engine.setColorMapRotation({0, 1, 2, 3, 0, 1, 2, 3, 0}, 2);
  EXPECT_EQ(engine.colorMap(), (std::vector<int>{2, 3, 0, 1, 2, 3, 0, 1, 2}));
  engine.restoreColorMap({1, 1, 0, 0, 1, 1, 0, 0, 1});
  EXPECT_EQ(engine.colorMap(), (std::vector<int>{1, 1, 0, 0, 1, 1, 0, 0, 1}));
  engine.setScanImage(QByteArray("png"), QString("scan"));
  // Three setters were called but only two notifications came, so one of them is silent.
  EXPECT_EQ(counter.count, 2);
  EXPECT_EQ(engine.scanImage(), QByteArray("png"));
  EXPECT_EQ(engine.scanNote(), QString("scan"));

  // The classic puzzle gives 5 three times and 4 twice, 1 at cells 12, 44 and 67. Five
  // placed seven times more, one of them loaded with the game: the count stops at zero.
  PuzzleEngine played;
  fixture::GameBuilder builder;
  builder.digit(2, 5).place(70, 4);
  for (int cell : {3, 5, 6, 7, 8, 10}) builder.place(cell, 5);
  builder.loadInto(played);
  const auto remaining = played.remainingDigits();
  // Three clues, one loaded digit and six placements make ten fives; 9 - 10 would be -1, and the
  // count is held at 0.
  EXPECT_EQ(remaining[5], 0);
  // Two clues and the placement in cell 70 leave 9 - 3.
  EXPECT_EQ(remaining[4], 6);
  EXPECT_EQ(remaining[1], 6);
  EXPECT_EQ(played.clueCount(), 30);
  // The digit loaded with the game counts as the player's too: one loaded, one 4 and six fives.
  EXPECT_EQ(played.userFilledCount(), 8);
}
