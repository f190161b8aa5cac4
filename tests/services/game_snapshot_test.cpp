/*
 * Tests how moves made in the puzzle engine get back into saved games, through single snapshots
 * and through an album session that opens, leaves and forgets games. The fixture gives each test
 * its own temporary folder, a loaded store and an engine. A typical test loads a game, fills in a
 * cell, and then compares the resulting record with the engine, the store's list or the file on
 * disk. Results come as futures, and the helpers keep the event loop running while they wait, so
 * that steps queued for this thread get their turn.
 */
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "game_fixture.h"
#include "models/album_session.h"
#include "models/puzzle_state.h"
#include "models/saved_game_store.h"
#include "models/thumbnail_cache.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "puzzle/game/puzzle_engine.h"
#include "services/album_steps.h"
#include "services/game_snapshot.h"

using namespace puzzle;
using namespace models;
using namespace services;

namespace {

// Waits up to ten seconds by processing events instead of blocking, since a step queued for this
// thread could not run while the thread is blocked. The last round of events delivers what was
// queued as the future finished.
template <typename T>
T resultOf(const QFuture<T> &future) {
  QDeadlineTimer deadline(10000);
  while (!future.isFinished() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
  EXPECT_TRUE(future.isFinished());
  return future.result();
}

// The same wait for a future without a value.
void resultOfVoid(const QFuture<void> &future) {
  QDeadlineTimer deadline(10000);
  while (!future.isFinished() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(future.isFinished());
}

using fixture::uuidFor;

// A stored game of the classic puzzle, of square normal hard, with its own colours.
SavedGamePtr classicGame(int n) {
  SavedGameFields f;
  f.uuid = uuidFor(n);
  // `n` tells the games apart: game 2 is created two seconds after midnight and has 20 seconds
  // played.
  f.created = {QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime).addSecs(n), 0};
  f.difficulty = SudokuDifficulty::hard;
  f.puzzleBytes = fixture::stateFromClues(fixture::kClassicPuzzle);
  f.colorMap = std::vector<int>(9, 3);
  f.elapsedSeconds = 10 * n;
  f.origin = PuzzleOriginInfo{PuzzleOrigin::paste, QStringLiteral("line"), std::nullopt, f.created,
                              std::nullopt};
  return SavedGame::make(std::move(f));
}

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static because the application object refers to its arguments long after SetUp has returned.
    static int argc = 1;
    static char name[] = "grivelle_snapshot_test";
    static char *argv[] = {name, nullptr};
    // Made by the first test that finds no application and never deleted, so later tests in the
    // process share it.
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);  // pictures need fonts
    fixture::ensureApplication();
    ASSERT_TRUE(dir.isValid());
    // A fatal failure in SetUp keeps the test body from running, so each test can count on a
    // loaded store.
    ASSERT_TRUE(resultOf(store.load()).ok());
  }
  QString fileOf(const QString &uuid) const { return store.gamePath(uuid); }

  // Declared before the store, whose initializer needs the path. The folder is also removed only
  // after the store is destroyed.
  QTemporaryDir dir;
  SavedGameStore store{dir.filePath(QStringLiteral("games"))};
  PuzzleEngine engine;
  SavedGamePtr game = classicGame(1);
};

}  // namespace

TEST_F(SnapshotTest, EngineWithoutAPuzzleStoresNothing) {
  // Nothing to save is not an error: the result is ok while the game is null.
  const Snapshot snapshot = resultOf(snapshotGame(*game, engine, store));
  EXPECT_EQ(snapshot.game, nullptr);
  EXPECT_TRUE(snapshot.result.ok());
  EXPECT_TRUE(store.games().empty());
  EXPECT_FALSE(QFile::exists(fileOf(game->uuid)));
  EXPECT_EQ(liveEntry(engine, *game), nullptr);
}

TEST_F(SnapshotTest, SnapshotsKeepTheGameOnlyForItsOwnKind) {
  struct Case {
    const char *name;
    SudokuDifficulty engineDifficulty;
    bool sameGame;
  };
  for (const Case &k : {Case{"same kind", SudokuDifficulty::hard, true},
                        Case{"other difficulty", SudokuDifficulty::easy, false}}) {
    SCOPED_TRACE(k.name);
    // Loaded anew in each round, because the round before left its own difficulty and move in the
    // engine.
    ASSERT_TRUE(loadSavedGame(engine, *game));
    engine.setUserAnswer(2, 4);
    // The second round changes only the difficulty, while map type and adjacency stay the same.
    // That alone makes the snapshot a game with a new uuid.
    engine.setPuzzleKind(SudokuMapType::square, SudokuAdjType::normal, k.engineDifficulty);
    // One second back, so that a creation time taken right after this still compares as equal or
    // later.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const Snapshot snapshot = resultOf(snapshotGame(*game, engine, store));
    ASSERT_TRUE(snapshot.result.ok());
    ASSERT_NE(snapshot.game, nullptr);
    const SavedGame &written = *snapshot.game;
    EXPECT_EQ(written.uuid == game->uuid, k.sameGame);
    EXPECT_TRUE(isCanonicalUuid(written.uuid));
    // Only the same game keeps its origin; the new one starts without any.
    EXPECT_EQ(written.origin.has_value(), k.sameGame);
    if (k.sameGame) {
      EXPECT_EQ(written.created, game->created);
    } else {
      EXPECT_GE(written.created.time, before);
    }
    EXPECT_EQ(written.difficulty, k.engineDifficulty);
    EXPECT_EQ(written.puzzleBytes, engine.snapshotBytes());
    EXPECT_EQ(written.colorMap, engine.colorMap());  // the engine's colours
    EXPECT_EQ(written.distance, engine.distance());
    // The time played comes from the record passed in, even for a new game: 10 seconds for game 1.
    EXPECT_EQ(written.elapsedSeconds, game->elapsedSeconds);
    EXPECT_EQ(written.undoCount(), engine.undoStack().size());
    // Keeps the comparison above from passing on two empty undo stacks.
    EXPECT_FALSE(written.undoCount() == 0);
    EXPECT_TRUE(QFile::exists(fileOf(written.uuid)));
    // Compares pointers: the store holds the very record that was returned, as its last entry.
    EXPECT_EQ(store.games().back(), snapshot.game);
  }
}

TEST_F(SnapshotTest, LiveEntryKeepsTheStoredColoursAndNeedsTheGamesKind) {
  ASSERT_TRUE(loadSavedGame(engine, *game));
  engine.setUserAnswer(2, 4);
  const SavedGamePtr live = liveEntry(engine, *game);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->uuid, game->uuid);
  // Unlike a snapshot, which takes the engine's colours, the live entry keeps those of the stored
  // game.
  EXPECT_EQ(live->colorMap, game->colorMap);
  // One move is enough to change the signature, though uuid and colours stay the same.
  EXPECT_NE(live->thumbSig, game->thumbSig);

  AlbumSession session(AlbumSteps{});
  // As long as the session has not adopted the game, the same pointer comes back, even though the
  // engine holds a later state.
  EXPECT_EQ(gameAsItIs(session, engine, game), game);  // not open
  session.adopt(game);
  EXPECT_EQ(gameAsItIs(session, engine, game)->thumbSig, live->thumbSig);

  // The session still has the game open, but the engine's map type no longer fits it. With no live
  // entry to offer, the record passed in is returned.
  engine.setPuzzleKind(SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::hard);
  EXPECT_EQ(liveEntry(engine, *game), nullptr);
  EXPECT_EQ(gameAsItIs(session, engine, game), game);
}

namespace {

// A generation whose worker waits until the test lets it end with nothing.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  // The flag is set under the lock and the wait tests it first, so a release that comes before the
  // worker starts waiting is not lost.
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    opened.notify_all();
  }
  GenerationHooks hooks() {
    GenerationHooks h;
    h.makeInstance = [] { return std::make_shared<PuzzleFFI>(); };
    // Captures `this`, so the gate must outlive the generation; the test waits for the generation
    // before the gate goes out of scope.
    h.work = [this](uintptr_t, SudokuMapType, SudokuAdjType, SudokuDifficulty) {
      std::unique_lock lock(mutex);
      opened.wait(lock, [&] { return open; });
      return std::optional<std::vector<int>>();
    };
    return h;
  }
};

}  // namespace

TEST_F(SnapshotTest, SessionOverTheEngineAndStore) {
  const SavedGamePtr a = classicGame(1), b = classicGame(2);
  ASSERT_TRUE(resultOf(store.save(a)).ok());
  ASSERT_TRUE(resultOf(store.save(b)).ok());
  QStringList evicted;
  auto session = appAlbumSession(engine, store, [&](const QString &uuid) { evicted << uuid; });

  ASSERT_TRUE(resultOf(session->open(a)).ok());
  engine.setUserAnswer(2, 4);
  // Opening b first writes a back, and leaving then writes b, which gives the two evictions in
  // that order.
  ASSERT_TRUE(resultOf(session->open(b)).ok());
  engine.setUserAnswer(3, 6);
  ASSERT_TRUE(resultOf(session->leave()).ok());
  EXPECT_EQ(evicted, (QStringList{a->uuid, b->uuid}));

  // The files hold the moves.
  SavedGameStore reread(store.folder());
  // A second store on the same folder reads what is on disk, so the first store's memory cannot
  // hide a missing write.
  ASSERT_TRUE(resultOf(reread.load()).ok());
  ASSERT_EQ(reread.games().size(), 2u);
  for (const SavedGamePtr &g : reread.games()) {
    // Each game got its move in a cell of its own, 2 for a and 3 for b, so moves written to the
    // wrong game would show.
    const int cell = g->uuid == a->uuid ? 2 : 3;
    // The offset is 128 for cell 2 and 192 for cell 3; the field read there must no longer be
    // zero.
    EXPECT_NE(cellField(g->puzzleBytes, cell * 64, 52), 0u) << g->uuid.toStdString();
  }

  // Opening again loads the stored record, not the one handed in.
  ASSERT_TRUE(resultOf(session->open(a)).ok());
  EXPECT_NE(session->openGame(), a);
  EXPECT_NE(cellField(session->openGame()->puzzleBytes, 2 * 64, 52), 0u);

  // A generation in the engine is cancelled and waited for.
  Gate gate;
  // The closed gate keeps this generation running, so the check on the next line does not depend
  // on timing.
  QFuture<bool> generated = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal,
                                                     SudokuDifficulty::easy, gate.hooks());
  ASSERT_TRUE(engine.generating());
  QFuture<FileResult> opened = session->open(b);
  // Gives the open a chance to finish too early; it must still be waiting for the worker.
  QCoreApplication::processEvents();
  EXPECT_FALSE(opened.isFinished());
  gate.release();
  fixture::waitFor(generated);
  EXPECT_TRUE(resultOf(opened).ok());
  EXPECT_EQ(session->openGame()->uuid, b->uuid);
  // Lets the session's outstanding work end before the objects it uses go out of scope.
  resultOfVoid(session->drained());
}

TEST_F(SnapshotTest, DeletingDuringAPendingWriteBackLeavesNothing) {
  ASSERT_TRUE(resultOf(store.save(game)).ok());
  auto session = appAlbumSession(engine, store, nullptr);
  ASSERT_TRUE(resultOf(session->open(game)).ok());
  engine.setUserAnswer(2, 4);
  QFuture<FileResult> left = session->leave();  // the write-back is under way
  // Nothing is awaited between these three calls, so the delete and the forget meet a write-back
  // that has not been waited for.
  QFuture<FileResult> deleted = store.deleteGame(game->uuid);
  QFuture<FileResult> forgotten = session->forget(game->uuid);
  EXPECT_TRUE(resultOf(left).ok());
  EXPECT_TRUE(resultOf(deleted).ok());
  EXPECT_TRUE(resultOf(forgotten).ok());
  EXPECT_TRUE(store.games().empty());
  // The list alone would not be enough: a write that lands after the delete would bring the file
  // back.
  EXPECT_FALSE(QFile::exists(fileOf(game->uuid)));
  EXPECT_EQ(session->openGame(), nullptr);
}

TEST_F(SnapshotTest, WriteBackEvictsTheWrittenGamesPicture) {
  ASSERT_TRUE(resultOf(store.save(game)).ok());
  ThumbnailCache thumbnails;
  ASSERT_FALSE(resultOf(thumbnails.get(game)).isNull());
  auto session = appAlbumSession(engine, store, thumbnails);
  ASSERT_TRUE(resultOf(session->open(game)).ok());
  // Opening leaves the cached picture alone. No move is made here, so leaving drops the picture
  // even for a game that was not played on.
  ASSERT_EQ(thumbnails.size(), 1);
  ASSERT_TRUE(resultOf(session->leave()).ok());
  EXPECT_EQ(thumbnails.size(), 0);
}
