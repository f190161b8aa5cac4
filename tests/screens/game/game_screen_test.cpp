/*
 * Drives a game screen inside a real app window and checks how it keeps time, saves, celebrates a
 * win, runs the auto-answer cascade and lays itself out. The fixture lends the screen an engine,
 * settings and store over a temporary folder and swaps its timers for a manual clock, so timed
 * effects come when a test advances that clock. File writes and generation still finish in real
 * time and are awaited with waitUntil or waitFor. A typical test opens a screen, changes the
 * engine or sends a window event, moves the clock and then compares the engine, the widgets or the
 * stored file with what it expects.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindowStateChangeEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "game_fixture.h"
#include "l10n/app_localizations.h"
#include "legibility.h"
#include "models/app_settings.h"
#include "models/saved_game.h"
#include "models/saved_game_store.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "puzzle/game/puzzle_engine.h"
#include "screens/game/game_keys.h"
#include "screens/game/game_layout.h"
#include "screens/game/game_screen.h"
#include "services/error_log.h"
#include "services/game_snapshot.h"
#include "theme/app_theme.h"
#include "util/scheduler.h"
#include "widgets/board/puzzle_grid.h"
#include "widgets/common/app_icons.h"
#include "widgets/common/empty_hint.h"
#include "widgets/common/spinner.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/layout_markers.h"
#include "window_input.h"

using namespace screens;
using namespace std::chrono_literals;

namespace {

// A fixed id lets the tests work out the path of the game file before any save has written it.
const QString kUuid = QStringLiteral("00000000-0000-4000-8000-000000000001");

// A game screen in a window of the app over a temporary folder, on a manual clock. The
// engine holds the given puzzle line; the screen plays a stored game of it.
class GameScreenTest : public testing::Test {
 protected:
  // The hooks carry the address of the manual clock, and the win sound is replaced by a recorder.
  // They are copied into a screen when it is built, so a test that changes a hook must do so
  // before that.
  void SetUp() override {
    screenHooks = defaultGameScreenHooks(&clock);
    screenHooks.preloadWin = {};
    screenHooks.playWin = [this](bool clean) { winSounds.push_back(clean); };
    app = std::make_unique<fixture::AppFixture>(QSize(1000, 856));
    // The settings file is read before the screen starts.
    ASSERT_TRUE(fixture::waitUntil([&] { return settings().loaded(); }));
    // A page under the game gives the stack a depth of 1 before the game opens, 2 with it open and
    // 1 again once it has left.
    app->stack().push(new QWidget, QStringLiteral("album"));
  }

  // The screen goes first, while the engine, settings and store it uses still exist. The settings
  // write is then awaited and deferred deletions are run, so that neither reaches into the app
  // after its reset.
  void TearDown() override {
    // The pointer is null when the test has already destroyed the screen, and deleting null does
    // nothing.
    delete screen.data();
    auto written = settings().save();
    fixture::waitUntil([&] { return written.isFinished(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();
  }

  puzzle::PuzzleEngine &engine() { return app->scope().engine(); }
  models::AppSettings &settings() { return app->scope().settings(); }
  models::SavedGameStore &store() { return app->scope().store(); }

  // Loads the line, stores it as a game and opens a screen on it.
  GameScreen *open(std::string_view line = fixture::kClassicPuzzle,
                   models::AlbumSession *session = nullptr) {
    // The engine must hold a puzzle before the entry is built, because the snapshot is
    // dereferenced without a check.
    fixture::loadClassic(engine(), line);
    models::SavedGameFields fields;
    fields.uuid = kUuid;
    fields.created = models::Timestamp::now();
    fields.created = models::Timestamp::now();
    game =
        services::entryFromEngine(engine(), models::SavedGame(fields), *engine().snapshotBytes());
    // The entry is handed over in memory and open() does not call the store, so a game file found
    // later comes from one of the screen's own saves.
    screen = new GameScreen(
        std::nullopt, game, [this](models::SavedGamePtr adopted) { adoptions.push_back(adopted); },
        session, screenHooks);
    app->stack().push(screen, QStringLiteral("game"));
    app->window().show();
    // Work that the screen put off until after it is shown runs here, such as registering its
    // settle step with the session.
    clock.runPending();
    return screen;
  }

  // The stored game file of the uuid, read back.
  models::SavedGamePtr fileOf(const QString &uuid) {
    // Returns null for a file that can't be opened as well as for one that can't be parsed, but
    // the second also fails the test with the parse error. Callers check for null before they use
    // the result.
    QFile file(store().gamePath(uuid));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray text = file.readAll();
    auto read = models::SavedGame::fromFileText(std::string_view(text.constData(), text.size()));
    if (!read.ok()) ADD_FAILURE() << "unreadable game file: " << read.error.text().toStdString();
    return read.ok() ? *read.value : nullptr;
  }

  // Enters one digit into one cell and leaves the other cells alone. On the one-hole puzzle, cell
  // 2 with digit 4 is the winning move; on the classic puzzle the same call is an ordinary move.
  void solveAllBut(int cell, int digit) {
    engine().selectCell(cell);
    engine().setUserAnswer(cell, digit);
  }

  GameScreenHooks screenHooks;
  // Declared before the app, so it is destroyed after it; the hooks hold a plain pointer to this
  // clock.
  util::ManualScheduler clock;
  std::unique_ptr<fixture::AppFixture> app;
  // The entry the screen was opened with, kept so that tests can compare later saves with the
  // original.
  models::SavedGamePtr game;
  // Becomes null by itself when the page stack destroys the screen, which is how tests see that
  // the page is really gone.
  QPointer<GameScreen> screen;
  // Games the screen took on in place of the one it was given, in the order in which it reported
  // them.
  std::vector<models::SavedGamePtr> adoptions;
  // One entry for each time the win sound was asked for; true means a win without help.
  std::vector<bool> winSounds;
};

// A single move solves this puzzle, so a win test needs no play before it.
const std::string kOneHole = fixture::solutionWithHoles({2});  // cell 2 is 4

}  // namespace

// Of the 14 seconds that pass, 3 + 1 count: the 5 minimised and the 5 hidden ones are left out,
// which gives start + 4.
TEST_F(GameScreenTest, PlayTimeCountsOnlyWhileThePuzzleIsOpenAndTheWindowShown) {
  open();
  const int start = engine().elapsedSeconds();
  clock.advance(3s);
  EXPECT_EQ(engine().elapsedSeconds(), start + 3);

  app->window().showMinimized();
  clock.advance(5s);
  EXPECT_EQ(engine().elapsedSeconds(), start + 3) << "paused while minimised";
  // The clock stands still between showing and hiding, so this brief return to view adds no play
  // time.
  app->window().showNormal();
  app->window().hide();
  clock.advance(5s);
  EXPECT_EQ(engine().elapsedSeconds(), start + 3) << "paused while hidden";
  app->window().show();
  clock.advance(1s);
  EXPECT_EQ(engine().elapsedSeconds(), start + 4);
}

TEST_F(GameScreenTest, ATickRepaintsNeitherBoardNorKeys) {
  open();
  settings().setShowTimer(true);
  // The first tick takes up whatever refresh turning the timer on caused, so the count read next
  // covers plain ticks alone.
  clock.advance(1s);
  auto *keypad = screen->body()->portraitKeypad();
  const int keyRefreshes = keypad->refreshes();
  clock.advance(2s);
  EXPECT_EQ(keypad->refreshes(), keyRefreshes);
  // The seconds are padded to two digits, so 3 reads 00:03. The fixed 00 for the minutes holds
  // while the elapsed time is below a minute.
  EXPECT_EQ(screen->body()->topBar()->timeText(),
            QStringLiteral("00:%1").arg(engine().elapsedSeconds(), 2, 10, QLatin1Char('0')));
}

TEST_F(GameScreenTest, ACleanWinPlaysTheApplauseAndThirtyTwoPhases) {
  open(kOneHole);
  const std::vector<int> colors = engine().colorMap();
  std::vector<int> phases;
  // The screen is the context object, so the connection ends with it and the lambda can't run on a
  // deleted screen.
  QObject::connect(&engine(), &puzzle::PuzzleEngine::changed, screen, [&] {
    if (!screen->winAnimating()) return;
    // Adding 4 before the remainder keeps the shift from going negative. With a first colour of 3
    // that has moved on to 0, (0 - 3 + 4) % 4 gives 1.
    const int shift = (engine().colorMap()[0] - colors[0] + 4) % 4;
    // The engine may report several changes within one phase, so a shift is recorded when it
    // differs from the last one.
    if (phases.empty() || phases.back() != shift) phases.push_back(shift);
  });
  solveAllBut(2, 4);
  clock.runPending();
  EXPECT_EQ(winSounds, std::vector<bool>{true});
  EXPECT_TRUE(screen->winAnimating());
  clock.advance(winDuration);
  EXPECT_FALSE(screen->winAnimating());
  // Shifts 1, 2, 3, 0 (= 4 mod 4) eight times over: 32 phases of 100 ms.
  ASSERT_EQ(phases.size(), 32u);
  // Phase 0 expects shift 1, phase 2 expects 3, phase 3 expects (3 + 1) % 4 = 0, and phase 4
  // starts over at 1.
  for (size_t p = 0; p < phases.size(); ++p) EXPECT_EQ(phases[p], int(p % 4 + 1) % 4) << p;
  EXPECT_EQ(engine().colorMap(), colors) << "the game's own colours come back";
}

// Help makes the sound unclean and cuts the animation to a flash. Switching the animation off
// leaves the sound, and switching the sound off leaves the full animation.
TEST_F(GameScreenTest, AWinWithHelpOrWithoutAnimationShowsLess) {
  struct Case {
    bool hint;
    bool animation;
    bool sound;
    std::vector<bool> sounds;
    bool animates;
    std::chrono::milliseconds lasts;
  };
  const std::vector<Case> cases = {
      {true, true, true, {false}, true, winFlashDuration},
      {false, false, true, {true}, false, 0ms},
      {false, true, false, {}, true, winDuration},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "hint " << c.hint << " animation " << c.animation);
    winSounds.clear();
    settings().setWinAnimation(c.animation);
    settings().setSoundEffects(c.sound);
    open(kOneHole);
    // Marked after opening and before the winning move, so that the move itself counts as a win
    // with help.
    if (c.hint) engine().markHintUsed();
    solveAllBut(2, 4);
    clock.runPending();
    EXPECT_EQ(winSounds, c.sounds);
    EXPECT_EQ(screen->winAnimating(), c.animates);
    if (c.animates) {
      // Checking 20 ms before the end and again at the end pins the length from both sides; a
      // flash that ran on for the full duration would fail the second check.
      clock.advance(c.lasts - 20ms);
      EXPECT_TRUE(screen->winAnimating());
      clock.advance(20ms);
      EXPECT_FALSE(screen->winAnimating());
    }
    // The rounds share one engine, so the old screen has to go before the next one opens, or both
    // would react to the next win.
    delete screen.data();
  }
}

// A puzzle that is already solved when the screen is built must not set off the celebration;
// solving it while the screen is open must, even after a restart of that same game.
TEST_F(GameScreenTest, NoWinWhenOpenedSolvedAndAgainAfterARestart) {
  fixture::loadClassic(engine(), kOneHole);
  solveAllBut(2, 4);
  ASSERT_TRUE(engine().solved());
  models::SavedGameFields fields;
  fields.uuid = kUuid;
  fields.created = models::Timestamp::now();
  game = services::entryFromEngine(engine(), models::SavedGame(fields), *engine().snapshotBytes());
  screen = new GameScreen(std::nullopt, game, {}, nullptr, screenHooks);
  app->stack().push(screen);
  app->window().show();
  clock.advance(100ms);
  EXPECT_TRUE(winSounds.empty());
  EXPECT_FALSE(screen->winAnimating());

  engine().restart();
  // Work caused by the restart runs before the winning move, so the screen meets the unsolved
  // puzzle as a state of its own.
  clock.runPending();
  solveAllBut(2, 4);
  clock.runPending();
  EXPECT_EQ(winSounds, std::vector<bool>{true});
}

TEST_F(GameScreenTest, HidingDuringTheWinStoresTheTrueColours) {
  open(kOneHole);
  const std::vector<int> colors = engine().colorMap();
  solveAllBut(2, 4);
  clock.runPending();
  // At 150 ms the colouring is under way, and the check that follows makes sure the colours really
  // differ. Without that, the comparison with the stored map would prove nothing.
  clock.advance(150ms);
  ASSERT_NE(engine().colorMap(), colors);
  // The animation has to end inside this signal, as the next line checks it without moving the
  // clock. The write itself runs in the background and is awaited.
  emit qApp->applicationStateChanged(Qt::ApplicationHidden);
  EXPECT_FALSE(screen->winAnimating());
  ASSERT_TRUE(fixture::waitUntil([&] { return !screen->saving(); }));
  auto stored = fileOf(kUuid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->colorMap, colors);
  EXPECT_TRUE(stored->userHasWon || engine().solved());
}

TEST_F(GameScreenTest, LifecycleEventsStoreTheGameAsTheEngineHoldsIt) {
  struct Case {
    const char *what;
    std::function<void(QWidget &)> event;
    bool waits;  // asynchronous save
  };
  // The first two events start a background save, while close and quit must have written before
  // they return because no event loop may follow. aboutToQuit is a private signal that can't be
  // emitted directly, so it is invoked by name, and the direct connection runs its slots at once.
  const std::vector<Case> cases = {
      {"inactive", [](QWidget &) { emit qApp->applicationStateChanged(Qt::ApplicationInactive); },
       true},
      {"minimise", [](QWidget &w) { w.showMinimized(); }, true},
      {"close", [](QWidget &w) { w.close(); }, false},
      {"quit",
       [](QWidget &) { QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection); },
       false},
  };
  int digit = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // An event may have destroyed the screen; in that case the next round opens a new one.
    if (!screen) open();
    app->window().showNormal();
    clock.runPending();
    // With the old file gone, a file found after the event must come from this round's save.
    QFile::remove(store().gamePath(kUuid));
    // The digit goes up with each round, 1 to 4, so a snapshot left over from an earlier round
    // can't match.
    solveAllBut(2, digit++);
    const auto bytes = engine().snapshotBytes();
    c.event(app->window());
    if (c.waits) {
      EXPECT_TRUE(fixture::waitUntil([&] { return QFileInfo::exists(store().gamePath(kUuid)); }));
    } else {
      // Written before the event returned, without running the event loop.
      EXPECT_TRUE(QFileInfo::exists(store().gamePath(kUuid)));
    }
    auto stored = fileOf(kUuid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->puzzleBytes, *bytes);
    // A save still running would otherwise finish in the next round and bring back the file that
    // round has just removed.
    fixture::waitUntil([&] { return !screen->saving(); });
  }
}

TEST_F(GameScreenTest, AFailedSaveIsLoggedAndShownAndTheNextOneMayTry) {
  open();
  // A folder where the game file should be makes its write fail.
  QDir().mkpath(store().gamePath(kUuid));
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  ASSERT_TRUE(fixture::waitUntil([&] { return !screen->saving(); }));
  const auto entries = services::ErrorLog::instance().entries();
  // The log is shared by the whole process and may hold other entries, so the test looks for one
  // from autosave and does not count them.
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                          [](const auto &e) { return e.source == QStringLiteral("autosave"); }));
  EXPECT_FALSE(widgets::currentFloatingMessage(screen).isEmpty());

  // The folder must go before the check below, since exists() is true for a folder too.
  QDir(store().gamePath(kUuid)).removeRecursively();
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_TRUE(fixture::waitUntil([&] { return QFileInfo::exists(store().gamePath(kUuid)); }));
}

// A write-back that fails must not lose the game: the page stays, the session keeps the game open,
// and both autosave and a later leave can still write it.
TEST_F(GameScreenTest, AFailedWriteBackOnLeavingKeepsTheGameOpenAndTheNextTryWrites) {
  auto &session = app->scope().session();
  open(fixture::kClassicPuzzle, &session);
  // The session has to hold the game as its open one, since leaving goes through the session's
  // write-back.
  ASSERT_TRUE(
      fixture::waitFor(session.open(game).then([](models::FileResult r) { return r.ok(); })));
  solveAllBut(2, 1);
  // A folder that holds something stands where the game file goes: the write fails.
  const QString file = store().gamePath(kUuid);
  QFile::remove(file);
  ASSERT_TRUE(QDir().mkpath(file + "/inside"));
  // The drained future is taken after leaveGame(), so it covers the write that leaving queued.
  // Events are then processed so that the outcome reaches the screen. A failed ASSERT in here ends
  // the lambda and not the test.
  const auto leaveAndWait = [&] {
    QFuture<void> drained;
    screen->leaveGame();
    drained = session.drained();
    ASSERT_TRUE(fixture::waitUntil([&] { return drained.isFinished(); }));
    QCoreApplication::processEvents();
  };
  leaveAndWait();
  // The screen must stay unsettled after the failure, because a settled screen no longer stores
  // anything and the autosave below would do nothing.
  EXPECT_FALSE(screen->settled());
  EXPECT_FALSE(widgets::currentFloatingMessage(screen).isEmpty());
  ASSERT_TRUE(session.openGame());
  EXPECT_EQ(app->stack().depth(), 2);

  // Autosave tries again and, the way clear, writes the move.
  ASSERT_TRUE(QDir(file).removeRecursively());
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  ASSERT_TRUE(fixture::waitUntil([&] { return QFileInfo::exists(file) && !screen->saving(); }));
  ASSERT_TRUE(fileOf(kUuid));
  EXPECT_EQ(fileOf(kUuid)->puzzleBytes, *engine().snapshotBytes());

  // So does the next leave, which now lets the game go.
  QFile::remove(file);
  // A change made after the autosave gives this leave something new to write.
  engine().selectCell(3);
  leaveAndWait();
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_FALSE(session.openGame());
}

// Two limits work together: a save comes once play has paused for quietSaveDelay, and at the
// latest unsavedPlayLimit after the first unsaved move. The later parts check that nothing played
// during a running save is lost.
TEST_F(GameScreenTest, PlayIsStoredOnceItGoesQuietOrAtTheLatestAfterTheLimit) {
  open();
  const QString file = store().gamePath(kUuid);
  QFile::remove(file);
  // Waits for a running save before looking, and gives no value when there is no file. The result
  // can be compared directly with the engine's snapshot, which is optional too.
  const auto storedBytes = [&]() -> std::optional<std::vector<uint8_t>> {
    fixture::waitUntil([&] { return !screen->saving(); }, 2000);
    auto stored = QFileInfo::exists(file) ? fileOf(kUuid) : nullptr;
    if (!stored) return std::nullopt;
    return stored->puzzleBytes;
  };

  // Opening and the play-time tick alone store nothing.
  clock.advance(unsavedPlayLimit + 1s);
  EXPECT_FALSE(QFileInfo::exists(file));

  // One move: nothing before the quiet time, the move right after it.
  solveAllBut(2, 1);
  // Stops 100 ms short of the quiet time; the next advance of 200 ms ends 100 ms past it.
  clock.advance(quietSaveDelay - 100ms);
  EXPECT_FALSE(storedBytes());
  clock.advance(200ms);
  EXPECT_EQ(storedBytes(), engine().snapshotBytes());

  // Moves that never pause for the quiet time are stored at the limit after the first.
  QFile::remove(file);
  const auto start = clock.now();
  int digit = 1;
  // Moves come at half the quiet time, so that each one starts the wait afresh. The last pass
  // begins more than 500 ms before the limit; half the quiet time must fit into those 500 ms, or
  // that pass could cross the limit and find a file.
  while (clock.now() - start < unsavedPlayLimit - 500ms) {
    // Stays within 1 to 9 and differs from the digit before: 1 gives 2, 8 gives 9, and 9 gives 1.
    solveAllBut(2, digit % 9 + 1);
    ++digit;
    clock.advance(quietSaveDelay / 2);
    EXPECT_FALSE(QFileInfo::exists(file)) << "stored before the limit";
  }
  // Covers what is left up to the limit, counted from the first move, and 10 ms more.
  clock.advance(unsavedPlayLimit - (clock.now() - start) + 10ms);
  EXPECT_EQ(storedBytes(), engine().snapshotBytes());

  // A change while a save runs is stored by one more save after it; an undo is play too.
  QFile::remove(file);
  engine().undo();
  clock.advance(quietSaveDelay);
  // The save runs in the background, so at this point it may be under way or already finished.
  ASSERT_TRUE(screen->saving() || QFileInfo::exists(file));
  engine().undo();
  // Taken after the second undo: the file must end up with this state and not with the one the
  // first save caught.
  const auto afterSecond = engine().snapshotBytes();
  clock.advance(quietSaveDelay);
  fixture::waitUntil([&] { return !screen->saving(); });
  // The follow-up save is started through the clock once the first has ended, so pending work has
  // to run before the file is read.
  clock.runPending();
  EXPECT_EQ(storedBytes(), afterSecond);

  // So is a move made while a save runs when the window is hidden meanwhile.
  QFile::remove(file);
  solveAllBut(2, 7);
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  ASSERT_TRUE(screen->saving());
  solveAllBut(2, 8);
  // The second signal arrives while a save of the older state is running. It must lead to another
  // save, or the 8 would be lost and the file would keep the 7.
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  fixture::waitUntil([&] { return !screen->saving(); });
  clock.runPending();
  EXPECT_EQ(storedBytes(), engine().snapshotBytes());

  // A left game is not written again.
  screen->settle();
  QFile::remove(file);
  // A change of the engine after settling must no longer start the quiet or the limit timer.
  engine().selectCell(5);
  clock.advance(unsavedPlayLimit + 1s);
  EXPECT_FALSE(QFileInfo::exists(file));
}

// A snapshot taken during the animation would contain shifted colours, so the quiet save is held
// back until the game's own colours are in place again.
TEST_F(GameScreenTest, TheQuietSaveWaitsForTheWinColouringToEnd) {
  open(kOneHole);
  const QString file = store().gamePath(kUuid);
  QFile::remove(file);
  solveAllBut(2, 4);
  clock.advance(quietSaveDelay + 100ms);
  ASSERT_TRUE(screen->winAnimating());
  EXPECT_FALSE(QFileInfo::exists(file));
  // Part of the animation has already passed, so a full winDuration is sure to end it. The
  // held-back save then gets a quiet time of its own.
  clock.advance(winDuration);
  ASSERT_FALSE(screen->winAnimating());
  clock.advance(quietSaveDelay + 100ms);
  ASSERT_TRUE(fixture::waitUntil([&] { return QFileInfo::exists(file) && !screen->saving(); }));
  auto stored = fileOf(kUuid);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->userHasWon);
  EXPECT_EQ(stored->colorMap, game->colorMap) << "stored with the game's own colours";
}

// Both events would store the game on a live screen. After settle() the state belongs to whoever
// settled it, and a late write could overwrite theirs.
TEST_F(GameScreenTest, ASettledScreenStoresNothing) {
  open();
  screen->settle();
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  app->window().close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(QFileInfo::exists(store().gamePath(kUuid)));
}

namespace {

// With the digit assistant on, cell 2 of the classic puzzle shows its candidates 1, 2 and
// 4; taking 1 and 2 away leaves the single 4 for the cascade.
void leaveASingle(puzzle::PuzzleEngine &engine) {
  // These calls flip states, so the engine has to come in freshly loaded with the assistant off. A
  // second run would undo the first.
  engine.toggleDigitAssistant();
  engine.selectCell(2);
  engine.toggleSmallMode(2);
  engine.toggleElimBit(2, 1);
  engine.toggleElimBit(2, 2);
}

// The cells after the cascade's first answer, without and with its neighbours refreshed.
struct Reference {
  // Stays -1 when the cascade finds no cell to answer; openCascade() fails on that before any
  // comparison.
  int cell = -1;
  puzzle::GameCells answered;
  puzzle::GameCells refreshed;
};

// Plays the cascade's first step by hand on an engine of its own, with no screen or clock. The
// answer and the refresh of the neighbours are separate calls, so both states can be copied and
// held against what the screen produces.
Reference referenceCells() {
  // Runs while the fixture object is being built, before SetUp has created the app, so the
  // application object has to be provided here.
  fixture::ensureWidgetApplication();
  puzzle::PuzzleEngine engine;
  fixture::loadClassic(engine);
  engine.setAutoAnswerMode(models::AutoAnswerMode::auto_);
  engine.setAnimateAutoAnswer(true);
  leaveASingle(engine);
  Reference r;
  const auto cells = engine.collectAutoAnswerOffsets();
  if (cells.empty()) return r;
  r.cell = cells.front();
  engine.autoAnswerOneDeferred(r.cell);
  r.answered = engine.cells();
  engine.propagateCell(r.cell);
  r.refreshed = engine.cells();
  return r;
}

}  // namespace

// Adds a running cascade to the base fixture. The screen's engine and the reference engine get the
// same preparation, so their cells can be compared as a whole.
class CascadeTest : public GameScreenTest {
 protected:
  // Opens the classic puzzle with the animated cascade at medium speed and starts it.
  void openCascade() {
    // Both settings are made before the screen opens, so it already has them when the single
    // candidate appears.
    settings().setAutoAnswer(models::AutoAnswerMode::auto_);
    settings().setAnimationSpeed(models::AnimationSpeed::medium);
    open();
    leaveASingle(engine());
    clock.runPending();
    ASSERT_TRUE(screen->cascadeRunning());
    ASSERT_GE(reference.cell, 0);
    // If the two states were equal, the tests below could not tell a refresh that happened from
    // one that was left out.
    ASSERT_FALSE(reference.answered == reference.refreshed) << "the refresh changes something";
  }
  Reference reference = referenceCells();
};

// At medium speed the duration is 500 ms. The answer comes at 250 ms, checked at 249 and 250, and
// the refresh 500 ms later at 750, checked at 749 and 750.
TEST_F(CascadeTest, AnswersACellAfterHalfTheDurationAndRefreshesAfterTheWhole) {
  openCascade();
  const auto before = engine().cells();
  clock.advance(249ms);
  EXPECT_TRUE(engine().cells() == before);
  clock.advance(1ms);
  EXPECT_EQ(screen->deferredCell(), reference.cell);
  EXPECT_TRUE(engine().cells() == reference.answered);
  clock.advance(499ms);
  EXPECT_TRUE(engine().cells() == reference.answered);
  clock.advance(1ms);
  EXPECT_FALSE(screen->deferredCell());
  EXPECT_TRUE(engine().cells() == reference.refreshed);
}

// The engine outlives the screen, so a screen destroyed between the two steps must finish the
// refresh itself. Otherwise the neighbours would keep candidates that the answer has ruled out.
TEST_F(CascadeTest, DisposalBetweenAnswerAndRefreshStillRefreshes) {
  openCascade();
  clock.advance(250ms);
  ASSERT_EQ(screen->deferredCell(), reference.cell);
  delete screen.data();
  EXPECT_TRUE(engine().cells() == reference.refreshed);
  clock.advance(5s);
  EXPECT_TRUE(engine().cells() == reference.refreshed) << "nothing runs after the screen is gone";
}

// The answered cell belongs to the puzzle that was replaced. Refreshing it now would change the
// new one, so the screen has to notice the load and drop the step.
TEST_F(CascadeTest, DisposalAfterAnotherPuzzleCameDropsTheRefresh) {
  openCascade();
  clock.advance(250ms);
  ASSERT_EQ(screen->deferredCell(), reference.cell);
  fixture::loadClassic(engine());
  const auto fresh = engine().cells();
  delete screen.data();
  EXPECT_TRUE(engine().cells() == fresh);
}

// Settling comes before a write-back, so the engine must be complete when it returns and must not
// change afterwards.
TEST_F(CascadeTest, SettlingRefreshesTheAnsweredCellAndStopsTheCascade) {
  openCascade();
  clock.advance(250ms);
  ASSERT_EQ(screen->deferredCell(), reference.cell);
  screen->settle();
  EXPECT_FALSE(screen->deferredCell());
  EXPECT_FALSE(screen->cascadeRunning());
  EXPECT_TRUE(engine().cells() == reference.refreshed);
  clock.advance(5s);
  EXPECT_TRUE(engine().cells() == reference.refreshed) << "the write-back stays the engine's state";
}

TEST_F(CascadeTest, AnAutosaveStoresTheAnsweredCellWithItsNeighboursRefreshed) {
  openCascade();
  clock.advance(250ms);
  ASSERT_EQ(screen->deferredCell(), reference.cell);
  // Closing saves before it returns, at a moment when the neighbours are still out of date. The
  // refresh has to come before the snapshot, or the file would hold a half-finished step.
  app->window().close();
  EXPECT_TRUE(engine().cells() == reference.refreshed);
  auto stored = fileOf(kUuid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->puzzleBytes, *engine().snapshotBytes());
}

TEST_F(GameScreenTest, APuzzleFromTheEmptyScreenBecomesANewGame) {
  // The stored game of the classic puzzle, opened on an engine that holds no puzzle.
  puzzle::PuzzleEngine other;
  fixture::loadClassic(other);
  models::SavedGameFields fields;
  fields.uuid = kUuid;
  fields.created = models::Timestamp::now();
  // Built from a second engine so that the fixture's own engine stays empty; that is what makes
  // the screen show its placeholder.
  game = services::entryFromEngine(other, models::SavedGame(fields), *other.snapshotBytes());
  bool stored = false;
  store().save(game).then([&](models::FileResult r) { stored = r.ok(); });
  ASSERT_TRUE(fixture::waitUntil([&] { return stored; }));
  // Kept to be compared byte for byte at the end, which shows that the new game did not write into
  // the old file.
  const QByteArray before = [&] {
    QFile f(store().gamePath(kUuid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  // The dialog generates a puzzle of the same kind into the engine (here: loads one).
  screenHooks.newGame = [](QWidget *, puzzle::PuzzleEngine &engine) {
    // With four holes, the single move made later does not solve the puzzle, so no win gets in the
    // way of the save.
    fixture::loadClassic(engine, fixture::solutionWithHoles({2, 3, 4, 5}));
  };
  screen = new GameScreen(
      std::nullopt, game, [this](models::SavedGamePtr adopted) { adoptions.push_back(adopted); },
      nullptr, screenHooks);
  app->stack().push(screen);
  app->window().show();
  clock.runPending();
  ASSERT_EQ(screen->shownBody()->objectName(), QStringLiteral("noGame"));
  auto *hint = qobject_cast<widgets::EmptyHint *>(screen->shownBody());
  ASSERT_NE(hint, nullptr) << "the placeholder of an empty page";
  EXPECT_EQ(hint->title(), AppLocalizations::of(screen)->noPuzzleLoaded());
  EXPECT_EQ(hint->action(), screen->findChild<QPushButton *>(QStringLiteral("newGame")));
  app->window().grab().save(QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/game_no_game.png"));

  window_input::click(screen->findChild<QPushButton *>(QStringLiteral("newGame")));
  // The generated puzzle is shown and adopted as part of the click, without moving the clock.
  EXPECT_EQ(screen->shownBody(), screen->body());
  ASSERT_EQ(adoptions.size(), 1u);
  const QString fresh = adoptions.front()->uuid;
  // A new id keeps the two games apart. Had the screen kept the old id, the generated puzzle would
  // replace the stored one.
  EXPECT_NE(fresh, kUuid);
  EXPECT_EQ(screen->savedGame()->uuid, fresh);
  EXPECT_TRUE(fixture::waitUntil([&] { return QFileInfo::exists(store().gamePath(fresh)); }));

  // Later saves go to the new game; the old file keeps its puzzle.
  solveAllBut(2, 4);
  app->window().close();
  auto now = fileOf(fresh);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->puzzleBytes, *engine().snapshotBytes());
  QFile old(store().gamePath(kUuid));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), before);
}

TEST_F(GameScreenTest, TheBodyTakesTheArrangementOfItsSize) {
  open();
  settings().setShowTimer(true);
  struct Case {
    QSize body;
    bool portrait;
    int board;
  };
  for (const Case &c : {Case{{1000, 800}, true, 567}, Case{{1200, 600}, false, 592}}) {
    // The window is larger than the body by its bar and frame. Adding that difference gives the
    // body exactly the size under test.
    const QSize extra = app->window().size() - screen->body()->size();
    app->window().resize(c.body + extra);
    QCoreApplication::processEvents();
    ASSERT_EQ(screen->body()->size(), c.body);
    EXPECT_EQ(screen->body()->portrait(), c.portrait);
    // The board in landscape lies 4 px inside its 600 px square.
    EXPECT_EQ(screen->body()->board()->width(), c.board);
    // Portrait: under the 44 px strip; landscape: 4 px inside the square beside the panel.
    EXPECT_EQ(screen->body()->board()->y(), c.portrait ? 44 : 4);
    EXPECT_EQ(screen->body()->portraitKeypad()->isVisible(), c.portrait);
    EXPECT_EQ(screen->body()->keypadArea()->isVisible(), !c.portrait);
  }
  EXPECT_GE(screen->minimumSize().width(), minimumGameBody.width());
}

TEST_F(GameScreenTest, ADragDroppedHalfwaySnapsLeftAndIsStored) {
  open();
  const QSize extra = app->window().size() - screen->body()->size();
  app->window().resize(QSize(1200, 600) + extra);
  QCoreApplication::processEvents();
  auto *area = screen->body()->keypadArea();
  ASSERT_TRUE(area->isVisible());
  // The width consists of a 460 px keypad, a 4 px gap, the 600 px square and another 4 px, which
  // leaves a track of 1068 - 460 = 608 px.
  ASSERT_EQ(area->width(), 1068);
  auto *handle = area->handle();
  ASSERT_TRUE(window_input::reaches(handle));
  QWindow *window = window_input::windowOf(handle);
  const QPoint start = window_input::pointOf(handle);
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  // Half the track (608 px) to the left.
  QTest::mouseMove(window, start - QPoint(304, 0));
  // Position 1 is the right end and 0 the left, so moving 304 of 608 px gives 1 - 0.5. A drop
  // exactly in the middle counts as left.
  EXPECT_DOUBLE_EQ(area->keypadPosition(), 0.5);
  QTest::mouseRelease(window, Qt::LeftButton, {}, start - QPoint(304, 0));
  // The setting changes on release, before the keypad has finished sliding.
  EXPECT_TRUE(settings().values().leftHandedKeypad);
  clock.advance(detail::keypadSnapDuration + 16ms);
  EXPECT_DOUBLE_EQ(area->keypadPosition(), 0);
  EXPECT_FALSE(area->dragging());
  // Keypad left: the board square spans 464..1064 of the area.
  EXPECT_EQ(screen->body()->board()->x() - area->x(), 468);
  // The settings are written in the background, so the file is read again until the new value
  // appears.
  EXPECT_TRUE(fixture::waitUntil([&] {
    QFile file(settings().settingsPath());
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"leftHandedKeypad\":true");
  }));
}

TEST_F(GameScreenTest, TheBackArrowClosesOnlyTheGamePage) {
  app->stack().push(new QWidget, QStringLiteral("level"));
  open();
  ASSERT_EQ(app->stack().depth(), 3);
  window_input::click(screen->appBar()->backButton());
  EXPECT_EQ(app->stack().depth(), 2);
  // A closed page is deleted through the event queue. Running the deferred deletions here turns
  // the guarded pointer null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen);
}

TEST_F(GameScreenTest, LeavingThroughTheSessionOrAlone) {
  open();
  EXPECT_TRUE(screen->albumButton()->isVisibleTo(screen));
  // Without a session the screen settles itself and closes its page.
  screen->leaveGame();
  EXPECT_TRUE(screen->settled());
  EXPECT_EQ(app->stack().depth(), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(screen);
}

TEST_F(GameScreenTest, ScreenshotsOfTheArrangementsAndStates) {
  const QString dir = QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR);
  const auto shoot = [&](const QString &name, QSize body) {
    // Worked out anew for each picture, so that the body has the requested size whatever the
    // window had before.
    const QSize extra = app->window().size() - screen->body()->size();
    app->window().resize(body + extra);
    QCoreApplication::processEvents();
    EXPECT_TRUE(app->window().grab().save(dir + "/game_" + name + ".png")) << name.toStdString();
  };
  settings().setShowTimer(true);
  settings().setShowProgress(true);
  open();
  engine().selectCell(2);
  engine().setUserAnswer(2, 1);  // wrong: the solution is 4
  engine().setCheckAnswer(true);
  engine().selectCell(3);
  engine().toggleDigitAssistant();
  engine().toggleSmallMode(3);
  clock.advance(65s);
  shoot("portrait", {1000, 800});
  shoot("landscape", {1200, 600});
  settings().setLeftHandedKeypad(true);
  shoot("landscape_left", {1200, 600});
  // The selected scheme is shared by the whole process. The list ends with earthy, the scheme that
  // BarAndKeysReadInEveryScheme also leaves behind.
  for (const char *scheme : {"marine", "classic", "midnight", "earthy"}) {
    theme::AppTheme::select(QString::fromLatin1(scheme));
    // Surfaces fade to the new colours; without this wait the picture would show a mix of two
    // schemes.
    clock.advance(screens::detail::surfaceFadeTime);
    shoot(QStringLiteral("scheme_%1").arg(scheme), {1000, 800});
  }
  delete screen.data();

  open(kOneHole);
  solveAllBut(2, 4);
  clock.runPending();
  clock.advance(250ms);
  shoot("win_phase", {1000, 800});
}

// The session outlives the screen, so the destructor must take the step back, or the session would
// later call into a deleted screen.
TEST_F(GameScreenTest, RegistersItsSettleStepAfterTheFirstFrameAndClearsIt) {
  auto &session = app->scope().session();
  open(fixture::kClassicPuzzle, &session);
  EXPECT_TRUE(session.hasSettle());
  // The session settles the screen before it writes the game back.
  delete screen.data();
  EXPECT_FALSE(session.hasSettle());
}

TEST_F(GameScreenTest, InTheTwoPaneLayoutItNeitherBlocksBackNorShowsTheAlbumButton) {
  auto &session = app->scope().session();
  // The window is marked before the screen is built, so the screen finds itself in the two-pane
  // layout from the start.
  widgets::SplitViewScope::mark(&app->window(), &session);
  open();
  EXPECT_FALSE(screen->albumButton()->isVisibleTo(screen));
  EXPECT_TRUE(screen->mayClose());
  screen->leaveGame();
  EXPECT_FALSE(screen->settled()) << "leaving is the layout's business there";
}

TEST_F(GameScreenTest, WhileGeneratingItShowsTheOverlayWhoseButtonCancels) {
  open();
  // The worker waits until the test lets it go.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  // The work function holds a share of the gate, so the gate lives as long as the worker may still
  // use it.
  auto gate = std::make_shared<Gate>();
  puzzle::GenerationHooks hooks;
  hooks.makeInstance = [] { return std::make_shared<puzzle::PuzzleFFI>(); };
  hooks.work = [gate](uintptr_t, puzzle::SudokuMapType, puzzle::SudokuAdjType,
                      puzzle::SudokuDifficulty) -> std::optional<std::vector<int>> {
    std::unique_lock lock(gate->mutex);
    gate->opened.wait(lock, [&] { return gate->open; });
    return std::nullopt;
  };
  auto done =
      engine().generateNewPuzzle(puzzle::SudokuMapType::square, puzzle::SudokuAdjType::normal,
                                 puzzle::SudokuDifficulty::easy, hooks);
  ASSERT_TRUE(engine().generating());
  const auto *l10n = AppLocalizations::of(screen);
  QWidget *overlay = screen->shownBody();
  EXPECT_NE(overlay, screen->body());
  EXPECT_EQ(screen->appBar()->title(), l10n->gameGenerating());
  EXPECT_FALSE(screen->shareButton()->isVisibleTo(screen));
  EXPECT_TRUE(overlay->findChild<widgets::Spinner *>() != nullptr &&
              overlay->findChild<widgets::Spinner *>()->turning());
  EXPECT_EQ(overlay->findChild<QProgressBar *>(), nullptr);
  const int elapsed = engine().elapsedSeconds();
  clock.advance(3s);
  EXPECT_EQ(engine().elapsedSeconds(), elapsed) << "no play time while generating";

  auto *cancel = screen->shownBody()->findChild<QPushButton *>(QStringLiteral("cancelGeneration"));
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), l10n->gameCancel());
  // Cancelling comes before the gate opens, so the worker's result arrives for a generation that
  // has already been given up.
  window_input::click(cancel);
  {
    // Setting the flag under the lock keeps the worker from missing the change between its test
    // and its wait.
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->opened.notify_all();
  fixture::waitFor(done);
  EXPECT_TRUE(fixture::waitUntil([&] { return !engine().generating(); }));
  EXPECT_NE(screen->shownBody(), overlay);
  // What follows a cancel depends on the engine: the game body if it still has a puzzle, another
  // page if it has none.
  EXPECT_EQ(screen->shownBody() == screen->body(), engine().ffi() != nullptr);
}

// The card stands clear of the digit keys and of the undo, redo, assistant, check and hint
// keys in both arrangements.
TEST_F(GameScreenTest, TheHintCardLeavesTheKeysInSightInEitherArrangement) {
  int built = 0;
  // A plain widget stands in for the card and counts how often one is built. Its minimum height of
  // 150 px makes it claim real space beside the keys.
  screenHooks.views.hintCard = [&built](puzzle::PuzzleEngine &, QWidget *parent) {
    ++built;
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("card"));
    card->setMinimumHeight(150);
    return card;
  };
  open();
  auto *body = screen->body();
  EXPECT_EQ(body->hintCard(), nullptr);
  const QSize extra = app->window().size() - body->size();
  // Key positions are mapped into the body, because the card's geometry is given in the body's
  // coordinates and the keys lie deeper in the widget tree.
  const auto clearOfKeys = [body](const detail::Keypad &keys) {
    const auto actions = keys.actionKeys();
    std::vector<const QWidget *> all(actions.begin(), actions.end());
    for (int d = 1; d <= 9; ++d) all.push_back(keys.digitKey(d));
    for (const QWidget *key : all) {
      const QRect placed(key->mapTo(body, QPoint(0, 0)), key->size());
      if (body->hintCard()->geometry().intersects(placed)) return false;
    }
    return true;
  };
  app->window().resize(QSize(1000, 800) + extra);
  QCoreApplication::processEvents();
  engine().showHint(engine().requestHint());
  ASSERT_NE(body->hintCard(), nullptr);
  ASSERT_TRUE(body->portrait());
  EXPECT_TRUE(clearOfKeys(*body->portraitKeypad()));
  EXPECT_TRUE(body->rect().contains(body->hintCard()->geometry()));

  app->window().resize(QSize(1200, 600) + extra);
  QCoreApplication::processEvents();
  for (const bool leftHanded : {false, true}) {
    settings().setLeftHandedKeypad(leftHanded);
    QCoreApplication::processEvents();
    ASSERT_FALSE(body->portrait());
    EXPECT_TRUE(clearOfKeys(*body->keypadArea()->keypad())) << leftHanded;
    EXPECT_TRUE(body->rect().contains(body->hintCard()->geometry()));
  }
  // Resizing and changing hands move the same card; building a new one for each arrangement would
  // give a higher count.
  EXPECT_EQ(built, 1) << "one card while the hint is shown";

  engine().dismissHint();
  EXPECT_EQ(body->hintCard(), nullptr);
}

TEST_F(GameScreenTest, TheBoardFlipsAtTheAnimationSpeed) {
  open();
  auto *grid = screen->findChild<widgets::PuzzleGrid *>();
  ASSERT_NE(grid, nullptr);
  using models::AnimationSpeed;
  // The grid has to take each new speed at once, without being opened again. Medium is the same
  // 500 ms that the cascade tests rely on.
  for (const auto &[speed, ms] :
       std::vector<std::pair<AnimationSpeed, int>>{{AnimationSpeed::medium, 500},
                                                   {AnimationSpeed::crawl, 1500},
                                                   {AnimationSpeed::teleport, 0},
                                                   {AnimationSpeed::fast, 250}}) {
    settings().setAnimationSpeed(speed);
    EXPECT_EQ(grid->flipDuration(), std::chrono::milliseconds(ms)) << ms;
  }
}

TEST_F(GameScreenTest, BarAndKeysReadInEveryScheme) {
  open();
  QList<QToolButton *> buttons;
  // The bar also contains buttons that are hidden in this state; they have no drawn face to
  // measure.
  for (QToolButton *button : screen->appBar()->findChildren<QToolButton *>())
    if (button->isVisible()) buttons.push_back(button);
  ASSERT_GE(buttons.size(), 4);
  EXPECT_EQ(screen->appBar()->height(), widgets::AppBar::kBarHeight);
  for (const std::string_view scheme : legibility::kSchemes) {
    legibility::useScheme(scheme);
    clock.advance(300ms);  // the keys' surfaces turn to the new colours
    app->window().grab().save(QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/game_bar_%1.png")
                                  .arg(QLatin1String(scheme.data(), int(scheme.size()))));
    for (QToolButton *button : buttons) {
      const std::string name = button->objectName().toStdString();
      EXPECT_TRUE(button->text().isEmpty()) << name;
      EXPECT_EQ(button->iconSize(), QSize(widgets::kBarIconSide, widgets::kBarIconSide)) << name;
      EXPECT_EQ(button->size(), buttons.front()->size()) << name;
      EXPECT_GE(legibility::inkContrast(legibility::faceOf(button)), 3.0) << scheme << " " << name;
    }
    // The count of each digit still to place, in the key's corner.
    int keys = 0;
    for (auto *key : screen->body()->findChildren<detail::DigitKey *>()) {
      // Both keypads exist at the same time, so the hidden one is skipped, as are digits with none
      // left to place, which need no count.
      if (!key->isVisible() || key->remaining() == 0) continue;
      ++keys;
      const QImage shot = legibility::shotOf(key);
      // Cuts out the lower right corner and leaves off 2 px at the edge so that the border is not
      // measured. A key image of 80 by 60 gives x from 60 to 77 and y from 40 to 57.
      const QImage corner = shot.copy(QRect(QPoint(shot.width() * 3 / 4, shot.height() * 2 / 3),
                                            shot.rect().bottomRight() - QPoint(2, 2)));
      EXPECT_GE(legibility::inkContrast(corner), 4.5) << scheme << " digit " << key->digit();
    }
    // In the classic puzzle all nine digits still have to be placed. A smaller number would mean
    // that some counts went unmeasured.
    EXPECT_EQ(keys, 9) << scheme;
  }
  // The scheme outlasts this test, so it is set back for the ones that follow.
  legibility::useScheme("earthy");
}

TEST_F(GameScreenTest, TextsFollowTheLanguage) {
  open();
  auto *help = screen->findChild<QToolButton *>(QStringLiteral("help"));
  ASSERT_NE(help, nullptr);
  const QString english = help->toolTip();
  const QString undo = screen->body()->portraitKeypad()->undoKey()->toolTip();
  // The widgets stay the same objects, so their texts have to be replaced in place while the
  // screen is open.
  app->setLanguage(QStringLiteral("de"));
  EXPECT_NE(help->toolTip(), english);
  EXPECT_NE(screen->body()->portraitKeypad()->undoKey()->toolTip(), undo);
  EXPECT_EQ(screen->body()->portraitKeypad()->undoKey()->toolTip(),
            AppLocalizations::of(screen)->toolbarUndo());
}

TEST_F(GameScreenTest, PlayWhoseSaveFailedIsTriedAgainWithoutAnotherMove) {
  open();
  const QString file = store().gamePath(kUuid);
  QFile::remove(file);
  // A folder where the game file should be makes every write of it fail.
  ASSERT_TRUE(QDir().mkpath(file + "/inside"));
  solveAllBut(2, 1);
  clock.advance(quietSaveDelay);
  // The save can't be reported as finished before events are processed, so it is still running
  // when the next move comes.
  ASSERT_TRUE(screen->saving());
  // A move while that save runs, and its quiet time over before the save fails.
  solveAllBut(2, 5);
  const auto afterMove = engine().snapshotBytes();
  // The second move's quiet time runs out during the save, so no quiet timer is left to start
  // another attempt. The retry has to come from the failure itself.
  clock.advance(quietSaveDelay);
  ASSERT_TRUE(fixture::waitUntil([&] {
    QCoreApplication::processEvents();
    return !screen->saving();
  }));
  EXPECT_TRUE(screen->lastSaveFailed());
  EXPECT_FALSE(widgets::currentFloatingMessage(screen).isEmpty());

  // The way clear, the move is stored within the limit though no other move came.
  ASSERT_TRUE(QDir(file).removeRecursively());
  clock.advance(unsavedPlayLimit + 10ms);
  // Tests for a plain file, because exists() would also accept the folder that stood there before.
  ASSERT_TRUE(fixture::waitUntil([&] { return !screen->saving() && QFileInfo(file).isFile(); }));
  ASSERT_TRUE(fileOf(kUuid));
  EXPECT_EQ(fileOf(kUuid)->puzzleBytes, *afterMove);
  EXPECT_FALSE(screen->lastSaveFailed());
}
