/*
 * Tests how a new game gets its puzzle: taken from a queue of ready ones with a wait, or generated
 * through the new game dialog. The queue tests run the wait by hand, one pause at a time, except
 * for one that uses the real timer. The dialog tests click a real dialog over an engine and read
 * the outcome from its finished signal or from the record built afterwards. Beneath several of
 * them a watch stands in for the engine library's create, free and cancel functions, and its
 * counts show whether each instance made was freed. That watch has to exist before the engine it
 * observes.
 */
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QCloseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

#include "app_fixture.h"
#include "game_fixture.h"
#include "models/puzzle_queue_store.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "replaced_symbol.h"
#include "screens/game/new_game_dialog.h"

using namespace screens;
using namespace puzzle;
using models::PuzzleQueueEntry;
using models::PuzzleQueueStore;
using models::SavedGamePtr;

namespace {

const QString kUuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// Watches the engine's instances and cancel requests while it lives.
class EngineWatch {
 public:
  // The counters are static and start over here, so one watch at a time gives a meaningful count.
  // The replacements are already in place when this body runs, but they forward through the
  // pointers set below, so no engine may be created before the constructor is done.
  EngineWatch()
      : new_(&EngineWatch::create), free_(&EngineWatch::release), cancel_(&EngineWatch::cancel) {
    made = 0;
    freed = 0;
    cancelled = false;
    originalNew = new_.original();
    originalFree = free_.original();
    originalCancel = cancel_.original();
  }
  // Counts only what passed through this watch: an engine made earlier and freed now would take it
  // below zero.
  int live() const { return made - freed; }

  // Atomic because a generation runs off the test's thread: the hook below polls the cancel flag
  // while the test goes on clicking.
  static inline std::atomic<int> made{0};
  static inline std::atomic<int> freed{0};
  static inline std::atomic<bool> cancelled{false};

 private:
  static SudokuEngine *create() {
    ++made;
    return originalNew();
  }
  static void release(SudokuEngine *h) {
    ++freed;
    originalFree(h);
  }
  static void cancel(SudokuEngine *h) {
    // The flag goes up before the call is passed on, so a hook waiting on it can end even while
    // the real cancel is still running.
    cancelled = true;
    originalCancel(h);
  }
  static inline engine_library::Function<EngineSymbol::newInstance> originalNew = nullptr;
  static inline engine_library::Function<EngineSymbol::free> originalFree = nullptr;
  static inline engine_library::Function<EngineSymbol::cancel> originalCancel = nullptr;

  fixture::Replaced<EngineSymbol::newInstance> new_;
  fixture::Replaced<EngineSymbol::free> free_;
  fixture::Replaced<EngineSymbol::cancel> cancel_;
};

// A generation that runs until it is cancelled, then answers nothing.
GenerationHooks untilCancelled() {
  // Needs a living EngineWatch, since only its cancel replacement raises the flag; without one the
  // loop would spin for good. A new watch also lowers the flag left by an earlier run, which would
  // otherwise end this work at once.
  GenerationHooks hooks;
  hooks.work = [](uintptr_t, SudokuMapType, SudokuAdjType,
                  SudokuDifficulty) -> std::optional<std::vector<int>> {
    while (!EngineWatch::cancelled) QThread::msleep(2);
    return std::nullopt;
  };
  return hooks;
}

class NewGame : public ::testing::Test {
 protected:
  void SetUp() override { fixture::ensureWidgetApplication(); }

  // A shown window with the English catalog for the dialog to sit on.
  fixture::AppFixture app;
};

// Each case is one way of ending the wait; the queue shows what it holds at each poll.
struct WaitCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char *name;
  bool entryAtStart;
  // Compared with the number of steps already run, so 2 files the entry just before the third
  // step.
  int entryAfterPolls;     // -1: none comes
  int keepWaitingAnswers;  // how many times keepWaiting answers true before false
  bool expectEntry;
  // The on and off reports in order; empty when an entry is ready and no wait begins.
  std::vector<bool> expectWaiting;
  int expectPolls;
};

class QueueWait : public ::testing::TestWithParam<WaitCase> {
 protected:
  void SetUp() override {
    fixture::ensureApplication();
    // A fatal failure in SetUp keeps the test body from running without a directory.
    ASSERT_TRUE(dir.isValid());
  }
  QTemporaryDir dir;
};

// The clues are the same for every difficulty asked for; the difficulty is only the label the
// entry is filed under.
PuzzleQueueEntry entryOf(SudokuDifficulty difficulty) {
  return {fixture::stateFromClues(fixture::kClassicPuzzle),
          std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0}, SudokuMapType::square, SudokuAdjType::normal,
          difficulty};
}

}  // namespace

// The pause is replaced by a function that stores the next step instead of starting a timer. The
// loop then plays the part of the timer, so each case runs at once and its polls can be counted
// exactly.
TEST_P(QueueWait, AnswersAndReportsWaitingAsTheCaseSays) {
  const WaitCase &c = GetParam();
  PuzzleQueueStore queue(dir.path() + "/queues", dir.path() + "/none.z");
  const PuzzleQueueEntry entry = entryOf(SudokuDifficulty::hard);
  if (c.entryAtStart) queue.file({entry});
  std::vector<bool> waiting;
  // Counts the questions asked, so an allowance of 0 already answers false to the first.
  int asked = 0;
  int polls = 0;
  std::function<void()> pending;
  auto result = dequeueWithWait(
      queue, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard,
      [&] { return asked++ < c.keepWaitingAnswers; }, [&](bool on) { waiting.push_back(on); },
      [&](std::function<void()> step) { pending = std::move(step); });
  while (pending) {
    auto step = std::move(pending);
    // Cleared by hand because a moved-from std::function may still hold something, and cleared
    // before the step runs because the step may store the next one. The loop ends when a step
    // stores nothing.
    pending = nullptr;
    // Filed before the step, so that this same step finds it. With -1 the comparison is never
    // true.
    if (polls == c.entryAfterPolls) queue.file({entry});
    ++polls;
    step();
  }
  // Checked first because result() would block on an unfinished future.
  ASSERT_TRUE(result.isFinished()) << c.name;
  const std::optional<PuzzleQueueEntry> got = result.result();
  EXPECT_EQ(got.has_value(), c.expectEntry) << c.name;
  if (got) {
    EXPECT_EQ(got->kindKey(), entry.kindKey()) << c.name;
  }
  EXPECT_EQ(waiting, c.expectWaiting) << c.name;
  EXPECT_EQ(polls, c.expectPolls) << c.name;
  // Holds in every case: an entry that was found has been taken out, and the others filed none.
  EXPECT_EQ(queue.depth(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard), 0)
      << c.name;
}

// The counts follow from one question before each pause and one after it. With 4 true answers, two
// are used up around the first pause and two around the second, and the fifth question ends the
// wait after 2 polls. With 1 the wait begins, and the question after the pause ends it.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueWait,
    ::testing::Values(WaitCase{"ready", true, -1, 100, true, {}, 0},
                      WaitCase{"stoppedBeforeTheFirstPoll", false, -1, 0, false, {true, false}, 0},
                      WaitCase{"stoppedDuringThePause", false, -1, 1, false, {true, false}, 1},
                      WaitCase{"arrivesOnTheThirdPoll", false, 2, 100, true, {true, false}, 3},
                      WaitCase{"stoppedAfterTwoPolls", false, -1, 4, false, {true, false}, 2}),
    [](const ::testing::TestParamInfo<WaitCase> &param) { return std::string(param.param.name); });

TEST_F(NewGame, TheDefaultPauseIsHalfASecondOnTheEventLoop) {
  QTemporaryDir dir;
  PuzzleQueueStore queue(dir.path() + "/queues", dir.path() + "/none.z");
  QElapsedTimer clock;
  clock.start();
  int asked = 0;
  // The pause argument is left out, so the default one is used. Two true answers allow exactly one
  // pause: the third question, after the empty poll, ends the wait.
  auto result = dequeueWithWait(queue, SudokuMapType::square, SudokuAdjType::normal,
                                SudokuDifficulty::easy, [&] { return asked++ < 2; }, {});
  ASSERT_FALSE(result.isFinished());
  EXPECT_TRUE(fixture::waitUntil([&] { return result.isFinished(); }, 60000));
  // Somewhat under the 500 ms of the pause, since a coarse Qt timer may fire a little early.
  EXPECT_GE(clock.elapsed(), 450);
  EXPECT_FALSE(result.result().has_value());
}

TEST_F(NewGame, AQueueEntryBecomesAFreshRecordAndItsScratchEngineGoes) {
  EngineWatch watch;
  const PuzzleQueueEntry entry = entryOf(SudokuDifficulty::vicious);
  const SavedGamePtr game = savedGameFromEntry(entry, kUuid);
  ASSERT_TRUE(game);
  EXPECT_EQ(watch.made, 1);
  EXPECT_EQ(watch.live(), 0);
  EXPECT_EQ(game->uuid, kUuid);
  EXPECT_EQ(game->difficulty, SudokuDifficulty::vicious);
  EXPECT_EQ(game->difficultyCode, 6);
  EXPECT_EQ(game->mapType, SudokuMapType::square);
  EXPECT_EQ(game->puzzleBytes.size(), 5184u);
  EXPECT_EQ(game->colorMap, entry.colorMap);
  // The classic puzzle has 30 clues: 51 open cells, none filled.
  EXPECT_EQ(game->distance, 51);
  EXPECT_FALSE(game->userHasWon);
  EXPECT_EQ(game->elapsedSeconds, 0);
  EXPECT_TRUE(game->undoStack().empty());
  EXPECT_TRUE(game->redoStack().empty());
  EXPECT_FALSE(game->digitAssistant || game->checkAnswer || game->hintsUsed ||
               game->hadCheckError || game->receivedProgress);
  EXPECT_FALSE(game->origin.has_value());
}

TEST_F(NewGame, AnEntryTheEngineCannotTakeThrowsWithTheScratchEngineGone) {
  EngineWatch watch;
  PuzzleQueueEntry broken = entryOf(SudokuDifficulty::easy);
  // Far shorter than the 5184 bytes a full record has in the test above.
  broken.puzzleBytes.resize(100);
  EXPECT_THROW(savedGameFromEntry(broken, kUuid), std::exception);
  EXPECT_EQ(watch.live(), 0);
}

TEST_F(NewGame, CancelBeforeGeneratingAnswersFalseAndLeavesTheEngineAlone) {
  PuzzleEngine engine;
  engine.setPuzzleKind(SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hell);
  auto *dialog = new NewGameDialog(engine, &app.window());
  EXPECT_EQ(dialog->difficulty(), SudokuDifficulty::hell);
  EXPECT_EQ(dialog->mapType(), SudokuMapType::irregular);
  EXPECT_EQ(dialog->adjType(), SudokuAdjType::xSudoku);
  EXPECT_TRUE(dialog->findChild<QCheckBox *>("xSudoku")->isChecked());
  // Attached before the dialog opens, so that no signal is missed.
  QSignalSpy finished(dialog, &QDialog::finished);
  dialog->open();
  QTest::mouseClick(dialog->findChild<QPushButton *>("cancel"), Qt::LeftButton);
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
  EXPECT_FALSE(engine.generating());
  EXPECT_FALSE(engine.snapshotBytes().has_value());
  EXPECT_EQ(engine.difficulty(), SudokuDifficulty::hell);
  // Deleted by hand while the engine it works on still exists; its parent window outlives this
  // test body.
  delete dialog;
}

TEST_F(NewGame, AtItsDefaultSizeEveryDifficultyChipShowsWhole) {
  for (const char *language : {"en", "de"}) {
    // Set before the dialog is built, so its texts and default size come from this language.
    app.setLanguage(QString::fromLatin1(language));
    PuzzleEngine engine;
    auto *dialog = new NewGameDialog(engine, &app.window());
    dialog->open();
    // Lets the pending show and layout events run, so the positions measured below are final.
    QCoreApplication::processEvents();
    const QList<QPushButton *> chips =
        dialog->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^chip_")));
    EXPECT_EQ(chips.size(), 10);
    const QRect inside = dialog->rect();
    for (QPushButton *chip : chips) {
      // Shown whole in the dialog, not cut off by its edges or its scroll area.
      EXPECT_TRUE(chip->isVisible()) << chip->text().toStdString();
      // A chip's own position is relative to its direct parent, so it is mapped to the dialog's
      // coordinates before the comparison.
      const QRect at(chip->mapTo(dialog, QPoint(0, 0)), chip->size());
      EXPECT_TRUE(inside.contains(at)) << language << " " << chip->text().toStdString();
      // The visible region is clipped by every ancestor, so this catches a chip cut by the scroll
      // area even where its rectangle lies inside the dialog.
      const QRect seen = chip->visibleRegion().boundingRect();
      EXPECT_EQ(seen.size(), chip->size()) << language << " " << chip->text().toStdString();
    }
    delete dialog;
  }
}

TEST_F(NewGame, TheChangedChoicesAreTheKindGeneratedAndRecorded) {
  EngineWatch watch;
  PuzzleEngine engine;
  engine.setPuzzleKind(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard);
  auto *dialog = new NewGameDialog(engine, &app.window());
  QSignalSpy finished(dialog, &QDialog::finished);
  dialog->open();
  QTest::mouseClick(dialog->findChild<QPushButton *>("chip_1"), Qt::LeftButton);
  QTest::mouseClick(dialog->findChild<QPushButton *>("segmentIrregular"), Qt::LeftButton);
  // Calling click() toggles the box without having to hit its indicator or label.
  dialog->findChild<QCheckBox *>("xSudoku")->click();
  EXPECT_EQ(dialog->difficulty(), SudokuDifficulty::easy);
  EXPECT_TRUE(dialog->findChild<QPushButton *>("chip_1")->isChecked());
  EXPECT_FALSE(dialog->findChild<QPushButton *>("chip_5")->isChecked());
  QTest::mouseClick(dialog->findChild<QPushButton *>("generate"), Qt::LeftButton);
  EXPECT_TRUE(dialog->generating());
  // A second generation cannot be started while the first one runs.
  EXPECT_FALSE(dialog->findChild<QPushButton *>("generate")->isEnabled());
  ASSERT_TRUE(fixture::waitUntil([&] { return finished.count() == 1; }, 60000));
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
  // Read from the engine, not the dialog, which shows that the choices reached the generation
  // itself.
  const SavedGamePtr game = savedGameFromEngine(engine, kUuid);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->difficulty, SudokuDifficulty::easy);
  EXPECT_EQ(game->mapType, SudokuMapType::irregular);
  EXPECT_EQ(game->adjType, SudokuAdjType::xSudoku);
  EXPECT_EQ(game->colorMap, engine.colorMap());
  EXPECT_EQ(game->distance, engine.distance());
  delete dialog;
  // The engine is still in scope, so its instance has to be given up here before the count can be
  // zero.
  engine.dispose();
  EXPECT_EQ(watch.live(), 0);
}

// Cancel, Esc and the close button during a generation all ask the engine to stop; the
// dialog stays open until the generation returns, then closes with its answer.
TEST_F(NewGame, DismissingDuringAGenerationWaitsForItToReturn) {
  const std::vector<std::pair<const char *, std::function<void(NewGameDialog &)>>> ways = {
      {"cancel",
       [](NewGameDialog &d) {
         QTest::mouseClick(d.findChild<QPushButton *>("cancel"), Qt::LeftButton);
       }},
      {"escape", [](NewGameDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close", [](NewGameDialog &d) { d.close(); }},
  };
  for (const auto &[name, dismiss] : ways) {
    // A fresh watch for each way lowers the cancel flag again; otherwise the second generation
    // would return before it was dismissed.
    EngineWatch watch;
    PuzzleEngine engine;
    auto *dialog = new NewGameDialog(engine, &app.window(), untilCancelled());
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    QTest::mouseClick(dialog->findChild<QPushButton *>("generate"), Qt::LeftButton);
    ASSERT_TRUE(engine.generating()) << name;
    dismiss(*dialog);
    EXPECT_TRUE(EngineWatch::cancelled) << name;
    EXPECT_TRUE(dialog->isVisible()) << name;
    EXPECT_EQ(finished.count(), 0) << name;
    ASSERT_TRUE(fixture::waitUntil([&] { return finished.count() == 1; })) << name;
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected) << name;
    EXPECT_FALSE(dialog->isVisible()) << name;
    EXPECT_FALSE(engine.generating()) << name;
    // The engine object still exists here, so the count does not lean on its destructor.
    EXPECT_EQ(watch.live(), 0) << name;
    delete dialog;
  }
}

// However the dialog ends, the fresh engine it ran on is disposed and every instance made
// is freed; a game comes only from a generated puzzle.
TEST_F(NewGame, EveryEngineTheDialogPathMakesIsFreed) {
  struct Case {
    const char *name;
    bool hang;  // the generation runs until it is cancelled
    std::function<void(QWidget &page, NewGameDialog &dialog)> act;
    bool expectGame;
  };
  const std::vector<Case> cases = {
      {"generated", false,
       [](QWidget &, NewGameDialog &d) {
         QTest::mouseClick(d.findChild<QPushButton *>("generate"), Qt::LeftButton);
       },
       true},
      {"cancelledBefore", false,
       [](QWidget &, NewGameDialog &d) {
         QTest::mouseClick(d.findChild<QPushButton *>("cancel"), Qt::LeftButton);
       },
       false},
      {"pageGoneMidGeneration", true,
       [](QWidget &page, NewGameDialog &d) {
         QTest::mouseClick(d.findChild<QPushButton *>("generate"), Qt::LeftButton);
         // The dialog is a descendant of the page and goes with it, so neither may be touched
         // after this.
         delete &page;
       },
       false},
  };
  for (const Case &c : cases) {
    EngineWatch watch;
    auto *page = new QWidget(&app.window());
    // Wraps the real runner so that the case can act once the dialog is open but before the caller
    // receives the answer. That answer may therefore be finished already, as when cancel was
    // clicked.
    DialogRunner runner = [page, &c](PuzzleEngine &engine) {
      DialogRunner inner = newGameDialogRunner(page, c.hang ? untilCancelled() : GenerationHooks{});
      QFuture<bool> answer = inner(engine);
      // Relies on the inner runner having created the dialog under the page by the time it
      // returns.
      auto *dialog = page->findChild<NewGameDialog *>();
      c.act(*page, *dialog);
      return answer;
    };
    QFuture<SavedGamePtr> result = savedGameFromDialog(
        runner, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::quickie, kUuid);
    // Must finish even when the page was deleted during the generation; a caller would otherwise
    // wait forever.
    ASSERT_TRUE(fixture::waitUntil([&] { return result.isFinished(); }, 60000)) << c.name;
    const SavedGamePtr game = result.result();
    EXPECT_EQ(static_cast<bool>(game), c.expectGame) << c.name;
    if (game) {
      EXPECT_EQ(game->difficulty, SudokuDifficulty::quickie) << c.name;
    }
    // Waited for rather than checked at once, as the last instance may be freed shortly after the
    // result arrives.
    EXPECT_TRUE(fixture::waitUntil([&] { return watch.live() == 0; })) << c.name;
    EXPECT_GE(watch.made.load(), c.expectGame ? 1 : 0) << c.name;
    // The hanging case has already deleted its page in act, so deleting it again would be a double
    // free.
    if (!c.hang) delete page;
  }
}
