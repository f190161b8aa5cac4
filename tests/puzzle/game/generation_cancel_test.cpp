/*
 * Cancels a puzzle generation at two moments, right after its start and after its worker is done,
 * and checks that neither result reaches the engine. generateNewPuzzle returns a future that is
 * waited for before its result is read. A cancelled run yields false and leaves the engine without
 * a game, even though one was loaded before.
 */
#include <QCoreApplication>
#include <QFuture>
#include <QThread>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "puzzle/game/puzzle_engine.h"

using namespace puzzle;
using namespace solver;

namespace {

class GenerationCancel : public ::testing::Test {
 protected:
  void SetUp() override { fixture::ensureApplication(); }
};

}  // namespace

TEST_F(GenerationCancel, ACancelRightAfterTheStartAdoptsNothing) {
  PuzzleEngine engine;
  fixture::loadClassic(engine);
  // The cancel races with the worker and may land at a different point each round, hence the
  // repeats.
  for (int attempt = 0; attempt < 5; ++attempt) {
    QFuture<bool> done = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal,
                                                  SudokuDifficulty::easy);
    engine.cancelGeneration();
    ASSERT_TRUE(fixture::waitFor(done)) << attempt;
    EXPECT_FALSE(done.result()) << attempt;
    EXPECT_FALSE(engine.snapshotBytes().has_value()) << attempt;
  }
  // Left alone, the next one is adopted.
  QFuture<bool> done = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal,
                                                SudokuDifficulty::easy);
  ASSERT_TRUE(fixture::waitFor(done));
  EXPECT_TRUE(done.result());
  EXPECT_TRUE(engine.snapshotBytes().has_value());
}

TEST_F(GenerationCancel, ACancelAfterTheWorkerFinishedStillAdoptsNothing) {
  PuzzleEngine engine;
  fixture::loadClassic(engine);
  std::shared_ptr<PuzzleFFI> made;
  GenerationHooks hooks;
  // The test keeps its own reference, so it can still ask the instance whether it was disposed
  // after the engine has let go of it.
  hooks.makeInstance = [&made] { return made = std::make_shared<PuzzleFFI>(); };
  // The worker is done at once; the cancel comes before the engine has seen its result.
  hooks.work = [](uintptr_t, SudokuMapType, SudokuAdjType, SudokuDifficulty) {
    return std::optional<std::vector<int>>(std::vector<int>(9, 0));
  };
  QFuture<bool> done = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal,
                                                SudokuDifficulty::easy, hooks);
  // Blocks this thread without running its event loop: the worker gets time to finish while its
  // result waits unseen.
  QThread::msleep(50);
  engine.cancelGeneration();
  ASSERT_TRUE(fixture::waitFor(done));
  EXPECT_FALSE(done.result());
  EXPECT_FALSE(engine.snapshotBytes().has_value());
  EXPECT_FALSE(engine.generating());
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->disposed());
}
