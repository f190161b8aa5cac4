/*
 * Checks how a game engine generates a new puzzle on a worker: what it shows while the search
 * runs, and what is left after success, failure, cancellation, refusal or disposal. In the tests
 * that pass hooks, a Gate holds the worker back until release gives it an outcome, so the running
 * state can be examined without a race. The remaining tests do without a gate: one uses the real
 * search, another swaps engine functions behind the binding for forced ones. Tests that start a
 * worker open its gate or cancel it where needed, then wait on the future before reading its
 * result.
 */
#include <QCoreApplication>
#include <QFuture>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "game_fixture.h"
#include "replaced_symbol.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/engine_library.h"
#include "puzzle/binding/puzzle_ffi.h"

using namespace puzzle;
using namespace solver;

namespace {

using fixture::Counter;
using fixture::Replaced;
using fixture::waitFor;

// Stands in for the engine's search: the worker waits until the test lets it answer.
struct Gate {
  // Guards the outcome fields and address, which test and worker share. The list of instances is
  // filled without it: tests read that list straight after generateNewPuzzle returns, so they
  // count on makeInstance having run by then.
  std::mutex mutex;
  std::condition_variable opened;
  // Stays true once set, so a worker that arrives after release passes straight through.
  bool open = false;
  bool raises = false;
  // An empty optional is the answer of a search that found nothing.
  std::optional<std::vector<int>> answer;
  // The instance address the worker was handed, kept so a test can compare it with the instance
  // that was made.
  uintptr_t address = 0;
  std::vector<std::shared_ptr<PuzzleFFI>> made;

  // Stores the outcome and opens the gate under one lock, so a woken worker cannot see it open
  // with the outcome still unset. With raise set, the worker throws and the colours are ignored.
  void release(std::optional<std::vector<int>> colors, bool raise = false) {
    std::lock_guard lock(mutex);
    answer = std::move(colors);
    raises = raise;
    open = true;
    opened.notify_all();
  }
};

// Both hooks hold the gate by shared pointer, so it lives as long as they do, even if the test's
// own reference goes first.
GenerationHooks gated(const std::shared_ptr<Gate> &gate) {
  GenerationHooks hooks;
  hooks.makeInstance = [gate] {
    gate->made.push_back(std::make_shared<PuzzleFFI>());
    return gate->made.back();
  };
  // The requested kind and difficulty are ignored; the gate's outcome alone decides the answer.
  hooks.work = [gate](uintptr_t address, SudokuMapType, SudokuAdjType, SudokuDifficulty) {
    std::unique_lock lock(gate->mutex);
    gate->address = address;
    // The predicate is tested before sleeping and after each wake-up, which covers an early
    // release as well as a spurious wake-up.
    gate->opened.wait(lock, [&] { return gate->open; });
    // Thrown on the worker while the lock is held; unwinding releases it. The failure test expects
    // this text in the debug output.
    if (gate->raises) throw std::runtime_error("worker lost");
    return gate->answer;
  };
  return hooks;
}

// Debug lines written while it is alive.
struct DebugLines {
  // Static because a Qt message handler is a plain function pointer, so the lambda below can
  // capture nothing. The list is therefore shared by all instances and cleared by each
  // constructor.
  static inline QStringList lines;
  QtMessageHandler previous;
  DebugLines() {
    lines.clear();
    // Qt returns the handler that was installed before, which the destructor puts back.
    previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { lines << m; });
  }
  ~DebugLines() { qInstallMessageHandler(previous); }
};

// Differs from the alternating 0, 1 pattern that loading a square game shows, so a test can tell
// that generated colours were taken unchanged.
const std::vector<int> kColors = {0, 1, 2, 3, 0, 1, 2, 3, 0};

// Gives each test an engine with a game well under way, so that state a fresh game must reset
// starts out set. The extra reference in oldGame lets a test ask whether that instance was
// disposed after the engine has let go of it.
class GenerationTest : public ::testing::Test {
 protected:
  PuzzleEngine engine;
  std::shared_ptr<const PuzzleFFI> oldGame;
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();

  void SetUp() override {
    fixture::ensureApplication();
    // A game with eliminations committed and erased, steps to undo, a hint and a scan.
    fixture::GameBuilder()
        .options({.digitAssistant = true})
        .candidates(2, 1 << 1 | 1 << 4)
        .place(3, 6)
        .erase(2, 1)
        .commit({35})
        .loadInto(engine);
    engine.selectCell(4);
    // The hint comes before the explanation step because showing a new hint takes the current step
    // down.
    engine.showHint(std::make_shared<const Hint>(Hint::ofMistake({2, 0})));
    engine.setExplainStep(std::make_shared<const ExplanationStep>());
    engine.setScanImage(QByteArray("png"), QString("scan"));
    oldGame = engine.ffi();
  }
};

// Looks at the engine twice: while the gate still blocks the worker, then after adoption.
TEST_F(GenerationTest, SuccessAdoptsTheInstanceAndStartsAFreshGame) {
  Counter changes(engine);
  QFuture<bool> done = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::xSudoku,
                                                SudokuDifficulty::hard, gated(gate));
  EXPECT_TRUE(engine.generating());
  // The start sends one notification and the end another, which makes the 2 checked further down.
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(engine.ffi(), nullptr);
  // The old game is released at the start, not on success, which is why a failed search leaves no
  // game.
  EXPECT_TRUE(oldGame->disposed());
  ASSERT_EQ(gate->made.size(), 1u);
  EXPECT_EQ(engine.pendingFfi(), gate->made[0]);
  gate->release(kColors);
  ASSERT_TRUE(waitFor(done));

  EXPECT_TRUE(done.result());
  // The worker searched on the very instance that then became the game. The address can be read
  // without the lock here because the worker has finished.
  EXPECT_EQ(gate->address, gate->made[0]->address());
  EXPECT_EQ(engine.ffi(), gate->made[0]);
  EXPECT_FALSE(engine.ffi()->disposed());
  EXPECT_EQ(engine.pendingFfi(), nullptr);
  EXPECT_FALSE(engine.generating());
  EXPECT_EQ(changes.count, 2);
  EXPECT_EQ(engine.adjType(), SudokuAdjType::xSudoku);
  EXPECT_EQ(engine.difficulty(), SudokuDifficulty::hard);
  EXPECT_EQ(engine.colorMap(), kColors);  // as generated, no square pattern
  EXPECT_TRUE(engine.committedEliminations().empty());
  EXPECT_TRUE(engine.moveLog().empty());
  EXPECT_TRUE(engine.undoList().empty());
  EXPECT_FALSE(engine.digitAssistant());
  EXPECT_FALSE(engine.hintsUsed());
  EXPECT_EQ(engine.selectedCell(), -1);
  EXPECT_TRUE(engine.cell(0).has_value());
  // What was on screen belonged to the old puzzle.
  EXPECT_EQ(engine.hint(), nullptr);
  EXPECT_EQ(engine.explainStep(), nullptr);
  EXPECT_FALSE(engine.scanNote().has_value());
  EXPECT_FALSE(engine.scanImage().has_value());
}

// Three ways of ending without a puzzle must leave the same state: no game, the new instance
// disposed and a false result. Only the first round starts with the fixture's game; the later ones
// start with none.
TEST_F(GenerationTest, FailureCancelAndWorkerErrorLeaveNoGame) {
  const struct {
    const char *name;
    bool cancel;
    bool raises;
  } cases[] = {
      {"nothing found", false, false}, {"cancelled", true, false}, {"worker error", false, true}};
  for (const auto &c : cases) {
    auto g = std::make_shared<Gate>();
    Counter changes(engine);
    DebugLines debug;
    QFuture<bool> done = engine.generateNewPuzzle(SudokuMapType::irregular, SudokuAdjType::normal,
                                                  SudokuDifficulty::easy, gated(g));
    // Cancels while the worker still waits. The gated search does not react to that, so release is
    // needed in this case too.
    if (c.cancel) engine.cancelGeneration();
    g->release(std::nullopt, c.raises);
    ASSERT_TRUE(waitFor(done)) << c.name;
    EXPECT_FALSE(done.result()) << c.name;
    ASSERT_EQ(g->made.size(), 1u) << c.name;
    EXPECT_TRUE(g->made[0]->disposed()) << c.name;
    EXPECT_EQ(engine.ffi(), nullptr) << c.name;
    EXPECT_EQ(engine.pendingFfi(), nullptr) << c.name;
    EXPECT_FALSE(engine.generating()) << c.name;
    // The requested kind is kept even though no puzzle came of it.
    EXPECT_EQ(engine.mapType(), SudokuMapType::irregular) << c.name;
    // One for the start and one for the end; cancelling adds none of its own.
    EXPECT_EQ(changes.count, 2) << c.name;
    // Only a thrown error is logged; finding nothing and being cancelled stay silent.
    EXPECT_EQ(DebugLines::lines,
              c.raises ? QStringList{"Generation isolate error: worker lost"} : QStringList{})
        << c.name;
  }
}

// A refused request returns a future that is already finished with false, makes no instance, sends
// no notification and leaves the running generation alone.
TEST_F(GenerationTest, SecondRequestWhileRunningIsRefused) {
  QFuture<bool> first = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal,
                                                 SudokuDifficulty::easy, gated(gate));
  auto other = std::make_shared<Gate>();
  // Created after the first request, so that request's start notification is not counted.
  Counter changes(engine);
  QFuture<bool> second = engine.generateNewPuzzle(SudokuMapType::irregular, SudokuAdjType::normal,
                                                  SudokuDifficulty::hell, gated(other));
  ASSERT_TRUE(second.isFinished());
  EXPECT_FALSE(second.result());
  EXPECT_TRUE(other->made.empty());
  EXPECT_EQ(changes.count, 0);
  EXPECT_EQ(engine.pendingFfi(), gate->made[0]);
  // The refused request asked for irregular; its kind must not replace that of the running one.
  EXPECT_EQ(engine.mapType(), SudokuMapType::square);
  other->release(std::nullopt);  // lets a wrongly started second worker end
  gate->release(kColors);
  ASSERT_TRUE(waitFor(first));
  EXPECT_TRUE(first.result());
  EXPECT_EQ(engine.ffi(), gate->made[0]);
}

// Loading a game does not stop a running generation. When the search succeeds, its instance
// replaces the loaded one, which is then disposed.
TEST_F(GenerationTest, AdoptionReleasesAGameLoadedMeanwhile) {
  QFuture<bool> done = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal,
                                                SudokuDifficulty::easy, gated(gate));
  auto loaded = fixture::loadedInstance(fixture::kClassicPuzzle);
  engine.loadFromFFI(loaded, std::vector<int>(9, 0));
  gate->release(kColors);
  ASSERT_TRUE(waitFor(done));
  EXPECT_TRUE(done.result());
  EXPECT_TRUE(loaded->disposed());
  EXPECT_EQ(engine.ffi(), gate->made[0]);
}

TEST_F(GenerationTest, FinishingAfterDisposalFreesTheInstanceAndTouchesNothing) {
  const struct {
    const char *name;
    bool destroy;  // the engine object is gone, not only disposed
  } cases[] = {{"disposed", false}, {"destroyed", true}};
  for (const auto &c : cases) {
    auto g = std::make_shared<Gate>();
    // Held by pointer so the engine can be destroyed while its worker is still waiting.
    auto owner = std::make_unique<PuzzleEngine>();
    Counter changes(*owner);
    QFuture<bool> done = owner->generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal,
                                                  SudokuDifficulty::easy, gated(g));
    // Already includes the notification sent at the start, so a later difference would come from
    // disposal or completion.
    const int before = changes.count;
    owner->dispose();
    if (c.destroy) owner.reset();
    g->release(kColors);
    ASSERT_TRUE(waitFor(done)) << c.name;
    EXPECT_FALSE(done.result()) << c.name;
    EXPECT_TRUE(g->made[0]->disposed()) << c.name;
    EXPECT_EQ(changes.count, before) << c.name;
    if (owner) {
      EXPECT_EQ(owner->ffi(), nullptr) << c.name;
      EXPECT_TRUE(owner->generating()) << c.name;  // nothing of the engine was touched
    }
  }
}

TEST_F(GenerationTest, CancelWithoutGenerationDoesNothing) {
  Counter changes(engine);
  engine.cancelGeneration();
  EXPECT_EQ(changes.count, 0);
  EXPECT_EQ(engine.ffi(), oldGame);
  EXPECT_FALSE(oldGame->disposed());
}

// Uses the default hooks, so the real search runs and real clues can be checked.
TEST_F(GenerationTest, RealEngineGeneratesAPlayableGame) {
  // The kinds the engine finds fastest; how long a search takes is the engine's business.
  const struct {
    SudokuMapType map;
    SudokuAdjType adj;
  } kinds[] = {{SudokuMapType::square, SudokuAdjType::normal},
               {SudokuMapType::square, SudokuAdjType::xSudoku}};
  for (const auto &kind : kinds) {
    PuzzleEngine e;
    QFuture<bool> done = e.generateNewPuzzle(kind.map, kind.adj, SudokuDifficulty::quickie);
    ASSERT_TRUE(waitFor(done));
    ASSERT_TRUE(done.result());
    ASSERT_NE(e.ffi(), nullptr);
    EXPECT_EQ(e.mapType(), kind.map);
    EXPECT_GT(e.clueCount(), 0);
    // Distance counts the cells still open; with nothing played yet, those are the cells without a
    // clue.
    EXPECT_EQ(e.distance(), 81 - e.clueCount());
    EXPECT_EQ(e.colorMap(), e.ffi()->getColorMap());
    // The new game can be hinted at once.
    std::shared_ptr<const Hint> hint = e.requestHint();
    // A fresh game has no wrong digit to report, and with the assistant off the hint is a
    // placement.
    ASSERT_TRUE(hint && hint->technique);
    EXPECT_TRUE(hint->technique->placement.has_value());
  }
}

// The engine's search, forced through the binding: it succeeds at once, or waits until the
// instance it runs on is cancelled. Frees are counted.
std::atomic<bool> searchSucceeds{false};
// Atomic because the forced search runs on the worker while the test thread watches and cancels
// it.
std::atomic<SudokuEngine *> searching{nullptr}, cancelled{nullptr};
std::atomic<int> frees{0};
// Filled in by the test from the replaced symbols, so the counting functions can pass the call on.
engine_library::Function<EngineSymbol::free> realFree = nullptr;
engine_library::Function<EngineSymbol::cancel> realCancel = nullptr;

// Returns 1 for a puzzle found and 0 for none. The wait is limited to 20000 sleeps of 1 ms, at
// least 20 seconds, so a cancel that never arrives fails the test instead of hanging it.
int32_t forcedGenerate(SudokuEngine *h, int32_t, int32_t, int32_t, int32_t) {
  searching = h;
  if (searchSucceeds) return 1;
  for (int i = 0; i < 20000 && cancelled.load() != h; ++i) QThread::msleep(1);
  return 0;
}
// Records the handle, so that only a cancel of the searched instance ends the forced wait.
void countedCancel(SudokuEngine *h) {
  cancelled = h;
  realCancel(h);
}
void countedFree(SudokuEngine *h) {
  ++frees;
  realFree(h);
}

TEST_F(GenerationTest, ThroughTheBindingSucceedsOrIsCancelled) {
  Replaced<EngineSymbol::generate> generate(&forcedGenerate);
  Replaced<EngineSymbol::cancel> cancel(&countedCancel);
  Replaced<EngineSymbol::free> release(&countedFree);
  // Both originals must be stored before an engine runs, because the replacements call through
  // them.
  realCancel = cancel.original();
  realFree = release.original();
  for (bool succeeds : {true, false}) {
    searchSucceeds = succeeds;
    searching = nullptr;
    cancelled = nullptr;
    // Reset each round, so a free caused by the previous round's engine going away is not counted.
    frees = 0;
    PuzzleEngine e;
    QFuture<bool> done =
        e.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy);
    // Taken before waiting, because the pending instance is gone once the generation has ended.
    SudokuEngine *instance = e.pendingFfi()->handle();
    if (!succeeds) {
      // Waits until the search has really begun on this instance, so the cancel meets a running
      // search and not one yet to start.
      for (int i = 0; i < 20000 && searching.load() != instance; ++i) QThread::msleep(1);
      e.cancelGeneration();
    }
    ASSERT_TRUE(waitFor(done)) << succeeds;
    EXPECT_EQ(done.result(), succeeds);
    EXPECT_EQ(e.generating(), false);
    EXPECT_EQ(e.pendingFfi(), nullptr);
    if (succeeds) {
      ASSERT_NE(e.ffi(), nullptr);
      EXPECT_EQ(e.ffi()->handle(), instance);
      // An adopted instance stays alive, whereas a cancelled one is freed exactly once.
      EXPECT_EQ(frees, 0);
    } else {
      EXPECT_EQ(cancelled.load(), instance);
      EXPECT_EQ(e.ffi(), nullptr);
      EXPECT_EQ(frees, 1);
    }
  }
}

}  // namespace
