/*
 * Drives an AlbumSession through opening, leaving, forgetting and writing back games, and through
 * moves along the album path. The session does its outside work through the callbacks from
 * Recorder::steps(), which log their calls, so the tests read the order of steps from that log.
 * Operations return futures and run one after another; a test can hold a write-back or a
 * generation open to look at the state in between. The changed signal and the generation count
 * show whether an operation took effect, and a failed one must move neither.
 */
#include <QPromise>
#include <QSignalSpy>
#include <QFuture>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "models/album_path.h"
#include "models/album_session.h"
#include "storage_fixture.h"

using namespace models;
using namespace storage_fixture;

namespace {

// Steps that log what they are asked, with a write-back that can fail or be held.
struct Recorder {
  // Entries end in the last character of the uuid, so the sample games 1 to 3 appear as "write 1"
  // or "load 3".
  QStringList log;
  bool failWrites = false;
  QStringList unloadable;                      // uuids whose state cannot load
  std::shared_ptr<QPromise<void>> generation;  // a generation running while set
  // Holds the last reference to each pending promise, so clearing the list destroys them.
  std::vector<std::shared_ptr<QPromise<FileResult>>> heldWrites;
  bool holdWrites = false;

  // The callbacks keep a pointer to this recorder and read its flags at each call. The recorder
  // must therefore outlive the session, and a test may change the flags after the session is
  // built.
  AlbumSteps steps() {
    AlbumSteps s;
    s.writeBackTo = [this](const SavedGamePtr &game) {
      log << QStringLiteral("write ") + game->uuid.right(1);
      if (holdWrites) {
        auto held = std::make_shared<QPromise<FileResult>>();
        // Started but not finished: the future stays pending until the test adds a result and
        // finishes the promise, or drops it.
        held->start();
        heldWrites.push_back(held);
        return held->future();
      }
      return QtFuture::makeReadyFuture(failWrites ? FileResult{QStringLiteral("disk full")}
                                                  : FileResult{});
    };
    s.recordFor = [this](const SavedGamePtr &game) {
      // Null marks a game that cannot load. This step logs nothing, so a refused open can be told
      // by an empty log.
      return unloadable.contains(game->uuid) ? nullptr : game;
    };
    s.loadInto = [this](const SavedGamePtr &game) {
      log << QStringLiteral("load ") + game->uuid.right(1);
      return true;
    };
    s.stopGenerating = [this] {
      // With no generation running the answer is ready at once and nothing is logged.
      if (!generation) return QtFuture::makeReadyFuture();
      log << QStringLiteral("cancel");
      return generation->future();
    };
    return s;
  }
};

class AlbumSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureApplication(); }

  // Opens the game and forgets what that logged and notified.
  void openFirst(const SavedGamePtr &game) {
    ASSERT_TRUE(resultOf(session.open(game)).ok());
    // The generation count is not reset along with these, which is why tests take its value before
    // they act.
    rec.log.clear();
    spy.clear();
  }

  // The order of these members matters. The session holds callbacks into rec and the spy listens
  // to the session, so each must be built after the one it uses and destroyed before it.
  Recorder rec;
  AlbumSession session{rec.steps()};
  QSignalSpy spy{&session, &AlbumSession::changed};
  SavedGamePtr a = sampleGame(1), b = sampleGame(2), c = sampleGame(3);
};

// The three paths nest: kDifficulty adds a difficulty to kVariant, and kSlide adds the slide "s"
// to kDifficulty.
const AlbumPath kVariant(SudokuMapType::irregular, SudokuAdjType::xSudoku);
const AlbumPath kDifficulty(SudokuMapType::irregular, SudokuAdjType::xSudoku,
                            SudokuDifficulty::hard);
const AlbumPath kSlide = kDifficulty.withSlide(QStringLiteral("s"));

}  // namespace

// The second open is asked for while the first is under way, and must find game 1 in play: it
// writes 1 back, not 3. Replacing a game counts as one generation and one signal, not as a close
// and an open, so two opens add 2.
TEST_F(AlbumSessionTest, TwoOpensAtOnceRunOneAfterTheOther) {
  openFirst(c);
  const int before = session.generation();
  QFuture<FileResult> first = session.open(a);
  QFuture<FileResult> second = session.open(b);
  EXPECT_TRUE(resultOf(first).ok());
  EXPECT_TRUE(resultOf(second).ok());
  EXPECT_EQ(rec.log, (QStringList{"write 3", "load 1", "write 1", "load 2"}));
  EXPECT_EQ(session.generation(), before + 2);
  EXPECT_EQ(session.gameKey(), QStringLiteral("game %1").arg(before + 2));
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(session.openGame(), b);
}

TEST_F(AlbumSessionTest, OpeningTheOpenGameOrItsUuidDoesNothing) {
  openFirst(a);
  // The second object is a separate copy with the same uuid. The comparison must go by uuid, and
  // the session must keep the pointer it already had.
  for (const SavedGamePtr &again : {a, SavedGame::make(a->fields())}) {
    EXPECT_TRUE(resultOf(session.open(again)).ok());
    EXPECT_TRUE(rec.log.isEmpty());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(session.openGame(), a);
  }
}

TEST_F(AlbumSessionTest, OpenWaitsForTheCancelledGeneration) {
  openFirst(c);
  rec.generation = std::make_shared<QPromise<void>>();
  rec.generation->start();
  QFuture<FileResult> opened = session.open(a);
  // Lets the open go as far as it can. Only the cancel may be logged, since writing back or
  // loading must wait until the generation has stopped.
  QCoreApplication::processEvents();
  EXPECT_EQ(rec.log, QStringList{"cancel"});
  EXPECT_FALSE(opened.isFinished());
  rec.generation->finish();
  EXPECT_TRUE(resultOf(opened).ok());
  EXPECT_EQ(rec.log, (QStringList{"cancel", "write 3", "load 1"}));
}

TEST_F(AlbumSessionTest, OpenOfAGameThatCannotLoadChangesNothing) {
  openFirst(c);
  int settled = 0;
  session.setSettle([&] { ++settled; });
  rec.unloadable << a->uuid;
  EXPECT_FALSE(resultOf(session.open(a)).ok());
  // The record is looked up before anything else happens, so game 3 is neither settled nor written
  // although it is open.
  EXPECT_TRUE(rec.log.isEmpty());
  EXPECT_EQ(settled, 0);
  EXPECT_EQ(session.openGame(), c);
  EXPECT_EQ(spy.count(), 0);
}

TEST_F(AlbumSessionTest, FailedWriteBackKeepsTheGameOpenAndTheQueueGoing) {
  openFirst(c);
  const int before = session.generation();
  rec.failWrites = true;
  QFuture<FileResult> left = session.leave();
  // Queued behind a leave that fails. It still runs, finds game 3 open and fails on its own
  // write-back with the same error.
  QFuture<FileResult> opened = session.open(a);
  EXPECT_EQ(resultOf(left).error, QStringLiteral("disk full"));
  EXPECT_EQ(resultOf(opened).error, QStringLiteral("disk full"));
  EXPECT_EQ(session.openGame(), c);
  EXPECT_EQ(session.generation(), before);
  EXPECT_EQ(spy.count(), 0);
  rec.failWrites = false;
  // The failure left nothing stuck: the same leave succeeds once writing works again.
  EXPECT_TRUE(resultOf(session.leave()).ok());
  EXPECT_EQ(session.openGame(), nullptr);
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(AlbumSessionTest, AWriteBackThatNeverAnswersFailsOnlyItsOperation) {
  openFirst(c);
  rec.holdWrites = true;
  QFuture<FileResult> left = session.leave();
  QFuture<FileResult> forgotten = session.forget(c->uuid);
  // Gives the leave time to reach its write-back, so that there is a promise to drop.
  QCoreApplication::processEvents();
  rec.heldWrites.clear();  // the promise goes without an answer
  // A promise destroyed before it finishes cancels its future. The leave must take that as a
  // failure and free the queue; the forget behind it needs no write, so it succeeds although
  // writes are still held.
  EXPECT_FALSE(resultOf(left).ok());
  EXPECT_TRUE(resultOf(forgotten).ok());
  EXPECT_EQ(session.openGame(), nullptr);
}

TEST_F(AlbumSessionTest, LeaveSettlesAndWritesBeforeClosing) {
  EXPECT_TRUE(resultOf(session.leave()).ok());  // nothing open
  EXPECT_EQ(session.generation(), 0);
  EXPECT_EQ(spy.count(), 0);
  openFirst(a);
  session.setSettle([&] { rec.log << QStringLiteral("settle"); });
  rec.holdWrites = true;
  QFuture<FileResult> left = session.leave();
  QCoreApplication::processEvents();
  EXPECT_EQ(rec.log, (QStringList{"settle", "write 1"}));
  EXPECT_EQ(session.openGame(), a);  // not closed before the write
  // An empty FileResult means success. It must be added before finish(), as a finished promise
  // takes no more results.
  rec.heldWrites.front()->addResult(FileResult{});
  rec.heldWrites.front()->finish();
  EXPECT_TRUE(resultOf(left).ok());
  EXPECT_EQ(session.openGame(), nullptr);
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(AlbumSessionTest, WriteBackStoresTheOpenGameAndKeepsItInPlay) {
  // Succeeds with no game open, without calling the write step.
  EXPECT_TRUE(resultOf(session.writeBack()).ok());  // nothing open, nothing written
  EXPECT_TRUE(rec.log.isEmpty());
  openFirst(a);
  bool settled = false;
  session.setSettle([&] { settled = true; });
  const int before = session.generation();
  EXPECT_TRUE(resultOf(session.writeBack()).ok());
  rec.failWrites = true;
  EXPECT_EQ(resultOf(session.writeBack()).error, QStringLiteral("disk full"));
  EXPECT_EQ(rec.log, (QStringList{"write 1", "write 1"}));
  // Neither settled nor closed: play goes on.
  EXPECT_FALSE(settled);
  EXPECT_EQ(session.openGame(), a);
  EXPECT_EQ(session.generation(), before);
  EXPECT_EQ(spy.count(), 0);
}

// The four rows combine whether the game is open with whether the path stands on its slide.
// Otherwise the path stands on the slide "x", which must stay.
TEST_F(AlbumSessionTest, ForgetClosesWithoutWritingAndLeavesTheSlide) {
  struct Case {
    bool open, slide;
  };
  for (const Case &k :
       {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "open " << k.open << " slide " << k.slide);
    Recorder recorder;
    AlbumSession s(recorder.steps());
    if (k.open) {
      ASSERT_TRUE(resultOf(s.open(a)).ok());
    }
    s.goTo(k.slide ? kDifficulty.withSlide(a->uuid) : kDifficulty.withSlide(QStringLiteral("x")));
    recorder.log.clear();
    const int generation = s.generation();
    QSignalSpy notified(&s, &AlbumSession::changed);
    EXPECT_TRUE(resultOf(s.forget(a->uuid)).ok());
    EXPECT_TRUE(recorder.log.isEmpty());
    // Closing the game and leaving its slide together give one signal, not two.
    EXPECT_EQ(notified.count(), k.open || k.slide ? 1 : 0);
    EXPECT_EQ(s.openGame(), nullptr);
    // The count rises for a closed game, not for a mere change of path.
    EXPECT_EQ(s.generation(), generation + (k.open ? 1 : 0));
    EXPECT_EQ(s.path().level(), k.slide ? AlbumLevel::difficulty : AlbumLevel::slide);
  }
}

TEST_F(AlbumSessionTest, RemovedPagesShortenThePath) {
  struct Case {
    AlbumPath at;
    AlbumLevel removed;
    AlbumPath after;
    bool scrollKept, notifies;
  };
  // Removing a level cuts the path to the level above it: from kSlide, removing the variant leads
  // home and removing the difficulty leads to kVariant. A path that already ends above the removed
  // level stays, as does any path when home is named. The scroll target survives when the slide
  // alone goes, but not when the page around it goes too.
  const Case cases[] = {
      {kSlide, AlbumLevel::variant, AlbumPath(), false, true},
      {kSlide, AlbumLevel::slide, kDifficulty, true, true},
      {kSlide, AlbumLevel::difficulty, kVariant, false, true},
      {kVariant, AlbumLevel::difficulty, kVariant, true, false},
      {kSlide, AlbumLevel::home, kSlide, true, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(
        (k.at.toString() + QStringLiteral(" removed ") + toString(k.removed)).toStdString());
    AlbumSession s(rec.steps());
    s.goTo(k.at, QStringLiteral("u"));
    QSignalSpy notified(&s, &AlbumSession::changed);
    s.removed(k.removed);
    EXPECT_EQ(s.path(), k.after);
    EXPECT_EQ(s.scrollTo().has_value(), k.scrollKept);
    EXPECT_EQ(notified.count(), k.notifies ? 1 : 0);
  }
}

TEST_F(AlbumSessionTest, GoToNotifiesOnlyOnAChange) {
  session.goTo(kDifficulty, QStringLiteral("u"));
  spy.clear();
  // The path and the scroll target are both compared. Repeating both is silent, while "v" in place
  // of "u" on the same path signals.
  session.goTo(kDifficulty, QStringLiteral("u"));
  EXPECT_EQ(spy.count(), 0);
  session.goTo(kDifficulty, QStringLiteral("v"));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(session.scrollTo(), QStringLiteral("v"));
}

// setSlide takes effect once the path has a difficulty; at home or on a variant it is ignored.
// dropSlide turns the slide it removes into the scroll target. None of these calls signals, nor
// does adopt, which also leaves the generation count at 0.
TEST_F(AlbumSessionTest, QuietPathAdjustments) {
  session.setSlide(QStringLiteral("s"));  // home
  EXPECT_EQ(session.path(), AlbumPath());
  session.goTo(kVariant);
  session.setSlide(QStringLiteral("s"));
  EXPECT_EQ(session.path(), kVariant);
  session.goTo(kDifficulty);
  spy.clear();
  session.setSlide(QStringLiteral("s"));
  EXPECT_EQ(session.path(), kSlide);
  session.dropSlide();
  EXPECT_EQ(session.path(), kDifficulty);
  EXPECT_EQ(session.scrollTo(), QStringLiteral("s"));
  session.alignToGame();  // nothing open
  EXPECT_EQ(session.path(), kDifficulty);
  session.adopt(a);
  session.alignToGame();
  EXPECT_EQ(session.path(), AlbumPath(a->mapType, a->adjType, a->difficulty, a->uuid));
  EXPECT_EQ(session.generation(), 0);
  EXPECT_EQ(spy.count(), 0);
}

// Setting a second step makes the first token stale, so a late clear by the first owner must not
// remove the newer step.
TEST_F(AlbumSessionTest, SettleTokenClearsOnlyItsOwnStep) {
  const int first = session.setSettle([] {});
  session.setSettle([] {});
  session.clearSettle(first);
  EXPECT_TRUE(session.hasSettle());
}

// The leave is already writing when the session is disposed, so it may end well, but without a
// signal. The open behind it fails before it touches a step, and the queue still drains.
TEST_F(AlbumSessionTest, DisposedSessionIsSilentAndDropsWhatIsQueued) {
  openFirst(c);
  rec.holdWrites = true;
  QFuture<FileResult> left = session.leave();
  QFuture<FileResult> opened = session.open(a);
  QCoreApplication::processEvents();
  session.dispose();
  rec.heldWrites.front()->addResult(FileResult{});
  rec.heldWrites.front()->finish();
  EXPECT_TRUE(resultOf(left).ok());
  EXPECT_FALSE(resultOf(opened).ok());
  EXPECT_EQ(rec.log, QStringList{"write 3"});
  EXPECT_EQ(spy.count(), 0);
  EXPECT_TRUE(waitFor(session.drained()));
}

TEST(AlbumPath, LevelsTextAndHash) {
  EXPECT_EQ(AlbumPath().toString(), QStringLiteral("AlbumPath(null, null, null, null)"));
  EXPECT_EQ(kSlide.toString(), QStringLiteral("AlbumPath(irregular, xSudoku, hard, s)"));
  EXPECT_EQ(toString(AlbumLevel::difficulty), QStringLiteral("AlbumLevel.difficulty"));
  EXPECT_EQ(kSlide.level(), AlbumLevel::slide);
  EXPECT_EQ(kSlide.upTo(AlbumLevel::variant), kVariant);
  // Asking for a deeper level than the path has returns it as it is.
  EXPECT_EQ(kVariant.upTo(AlbumLevel::slide), kVariant);
  EXPECT_EQ(kSlide.upTo(AlbumLevel::home), AlbumPath());
  EXPECT_NE(kSlide, kDifficulty.withSlide(QStringLiteral("t")));
  EXPECT_EQ(qHash(kSlide), qHash(kDifficulty.withSlide(QStringLiteral("s"))));
  // Equal hashes would be allowed here, but differing ones show that the difficulty takes part in
  // the hash.
  EXPECT_NE(qHash(kDifficulty), qHash(kVariant));
}
