/*
 * Checks how a PuzzleQueueStore runs the workers that keep its bins filled. Most tests use the
 * Scheduler fixture: its factory hands the store scripted workers that count their orders, the
 * test answers through the replies each Script holds, and a virtual clock stands in for time. A
 * worker must shake hands before it is given work, at most four work at once, and a result frees
 * the slot for the next kind. The tests at the end run real threads, first with bodies of their
 * own and then with the engine.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <map>
#include <set>

#include "queue_fixture.h"

using namespace models;
using namespace puzzle;
using namespace queue_fixture;
using storage_fixture::resultOf;

namespace {

// Timers that fire only when the test moves the time on.
class VirtualClock : public WorkerClock {
 public:
  qint64 nowMs() override { return now_; }
  int startTimer(int ms, std::function<void()> fire) override {
    timers_[++lastId_] = {now_ + ms, std::move(fire)};
    return lastId_;
  }
  void cancelTimer(int id) override { timers_.erase(id); }
  // Fires what falls due on the way, earliest first and by lowest id on a tie, with now_ set to
  // the due time. Timers started by a callback count from there and fire in the same call if they
  // fit: with a 1000 ms timer that restarts itself, advance(2500) fires at 1000 and 2000 and ends
  // at 2500.
  void advance(qint64 ms) {
    const qint64 until = now_ + ms;
    for (;;) {
      auto next = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->second.due <= until && (next == timers_.end() || it->second.due < next->second.due))
          next = it;
      if (next == timers_.end()) break;
      now_ = next->second.due;
      // The callback is moved out and its entry erased before the call, because it may start or
      // cancel timers and so change the map.
      std::function<void()> fire = std::move(next->second.fire);
      timers_.erase(next);
      fire();
    }
    now_ = until;
  }

 private:
  struct Timer {
    qint64 due;
    std::function<void()> fire;
  };
  std::map<int, Timer> timers_;
  qint64 now_ = 0;
  int lastId_ = 0;
};

// A worker that only counts what it is told; the test speaks for it.
struct Script {
  QueueWorkerConfig config;
  QueueWorkerReplies replies;
  int generates = 0;
  bool stopped = false;
};

// The worker borrows its Script from the fixture's map, so a test can still read the counts after
// the store has dropped the worker.
class ScriptedWorker : public QueueWorker {
 public:
  explicit ScriptedWorker(Script *script) : script_(script) {}
  void generate() override { ++script_->generates; }
  void stop() override { script_->stopped = true; }
  void join() override { script_->stopped = true; }

 private:
  Script *script_;
};

class Scheduler : public QueueFolder {
 protected:
  void SetUp() override {
    QueueFolder::SetUp();
    // Loading comes first and finds no archive, so the tests begin with empty bins.
    store = std::make_unique<PuzzleQueueStore>(queues(), archive(), &writer);
    ASSERT_TRUE(resultOf(store->load()).ok());
    PuzzleQueueStore::WorkerSetup setup;
    setup.factory = [this](const QueueWorkerConfig &config, QueueWorkerReplies replies) {
      // A new id gets a new entry, and references into a std::map stay valid as later workers are
      // added.
      auto &script = scripts[config.workerId];
      script = std::make_unique<Script>(Script{config, std::move(replies)});
      return std::make_unique<ScriptedWorker>(script.get());
    };
    setup.clock = &clock;
    setup.randomSalt = false;
    store->setWorkerSetup(setup);
    store->startWorkers();
  }
  void TearDown() override { store->dispose(); }

  // Runs the events waiting on this thread, so the store has dealt with a reply before the test
  // looks at it.
  static void deliver() { QCoreApplication::processEvents(); }
  // A claimed id makes the worker answer under a number other than its own.
  void handshake(int id, std::optional<int> claimed = std::nullopt) {
    scripts.at(id)->replies.handshake(claimed.value_or(id));
    deliver();
  }
  // A result of the worker with one puzzle per bucket.
  void result(int id, const std::vector<int> &buckets) {
    // The bucket is the difficulty code of a puzzle; map and adjacency are those of the worker.
    std::vector<HarvestedPuzzle> puzzles;
    for (int b : buckets)
      puzzles.push_back({b, storage_fixture::sampleState(30, 0, b), std::vector<int>(9, 1)});
    scripts.at(id)->replies.result(id, puzzles);
    deliver();
  }
  int generates(int id) const { return scripts.at(id)->generates; }
  int totalGenerates() const {
    int n = 0;
    for (const auto &[id, s] : scripts) n += s->generates;
    return n;
  }
  // Positions count difficulties first, ten to a group, then adjacency, then map: 10 is square X
  // quickie, 15 square X hard and 20 irregular normal quickie.
  static QString keyOf(int position) { return PuzzleQueueStore::allCombos()[position].key(); }
  int depthOf(int position) const {
    const PuzzleKind &k = PuzzleQueueStore::allCombos()[position];
    return store->depth(k.mapType, k.adjType, k.difficulty);
  }
  void fillToDesired(int position) {
    const PuzzleKind &k = PuzzleQueueStore::allCombos()[position];
    const int desired =
        sudokuDesiredQueueDepth(code(k.mapType), code(k.adjType), code(k.difficulty));
    std::vector<PuzzleQueueEntry> entries;
    // Adds what is missing from the current depth up, and nothing when the bin is already full.
    for (int i = depthOf(position); i < desired; ++i)
      entries.push_back(sampleEntry(k.mapType, k.adjType, k.difficulty, i));
    store->file(entries);
  }
  // Handshakes of workers 0..3: each pass starts one kind further on, so kinds 0..3 work.
  void fourBusy() {
    for (int id = 0; id < 4; ++id) handshake(id);
    ASSERT_EQ(store->activeWorkers(), 4);
  }

  // The store uses the clock and its workers use the scripts, so it is declared last and destroyed
  // first.
  VirtualClock clock;
  std::map<int, std::unique_ptr<Script>> scripts;
  std::unique_ptr<PuzzleQueueStore> store;
};

TEST_F(Scheduler, StartsOneWorkerPerKindInKindOrder) {
  ASSERT_EQ(scripts.size(), 40u);
  for (int id = 0; id < 40; ++id) {
    EXPECT_EQ(scripts[id]->config.workerId, id);
    EXPECT_EQ(PuzzleKind({scripts[id]->config.mapType, scripts[id]->config.adjType,
                          scripts[id]->config.difficulty})
                  .position(),
              id);
  }
  // A second call adds no workers.
  store->startWorkers();
  EXPECT_EQ(scripts.size(), 40u);
  EXPECT_EQ(totalGenerates(), 0);  // no handshake yet
}

TEST_F(Scheduler, AResultFilesEachBucketInItsOwnBinUpToSixty) {
  handshake(10);  // square X quickie
  ASSERT_EQ(generates(10), 1);
  // Bucket 3 of worker 10 goes to position 10 + 3 = 13. Buckets 12 and -1 are outside 0 to 9 and
  // are dropped, which leaves a single bin.
  result(10, {3, 12, -1});
  EXPECT_EQ(depthOf(13), 1);  // square X moderate
  EXPECT_EQ(store->bins().size(), 1u);

  std::vector<PuzzleQueueEntry> full;
  for (int i = 0; i < 60; ++i)
    full.push_back(
        sampleEntry(SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::hard, i));
  store->file(full);
  // The hard bin already holds 60, so its puzzle is dropped while the one for position 16 is still
  // filed.
  result(10, {5, 6});
  EXPECT_EQ(depthOf(15), 60);
  EXPECT_EQ(depthOf(16), 1);
}

TEST_F(Scheduler, FourBusyThenAResultStartsThePassOneKindOn) {
  fourBusy();
  // These 36 are ready but get no work while the four slots are taken.
  for (int id = 4; id < 40; ++id) handshake(id);
  EXPECT_EQ(totalGenerates(), 4);
  store->prioritize(SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::quickie);
  EXPECT_EQ(totalGenerates(), 4);  // no free slot
  result(0, {0});
  EXPECT_EQ(generates(20), 1);  // the prioritised kind
  EXPECT_EQ(totalGenerates(), 5);
  // Kinds 4 to 19 have been waiting too, but the pass goes on from 20, the kind served last, and
  // so reaches 21.
  result(1, {1});
  EXPECT_EQ(generates(21), 1);  // the next pass one kind on
  EXPECT_EQ(totalGenerates(), 6);
}

TEST_F(Scheduler, NoActiveWorkersStayNoneAndUnknownHandshakesChangeNothing) {
  // This worker has not shaken hands and holds no slot, so its result must not take the count of
  // active workers below zero.
  result(5, {5});
  EXPECT_EQ(store->activeWorkers(), 0);
  handshake(0, 99);
  EXPECT_EQ(totalGenerates(), 0);
  EXPECT_FALSE(store->workersOf(keyOf(0)).front().ready);
}

// A worker still busy after 120000 ms gets a sibling for its kind. New workers take the next free
// ids, 40 and 41. Once there are three, the last one's timer adds no more, so 40 + 2 = 42 scripts
// were made.
TEST_F(Scheduler, ABusyWorkerGetsSiblingsUpToThree) {
  handshake(0);
  ASSERT_EQ(generates(0), 1);
  clock.advance(119999);
  EXPECT_EQ(store->workersOf(keyOf(0)).size(), 1u);
  clock.advance(1);
  ASSERT_EQ(store->workersOf(keyOf(0)).size(), 2u);
  handshake(40);
  ASSERT_EQ(generates(40), 1);
  clock.advance(120000);
  ASSERT_EQ(store->workersOf(keyOf(0)).size(), 3u);
  handshake(41);
  ASSERT_EQ(generates(41), 1);
  clock.advance(120000);
  EXPECT_EQ(store->workersOf(keyOf(0)).size(), 3u);
  EXPECT_EQ(scripts.size(), 42u);
}

// The result at 60000 moves the timer from 120000 to 180000, and the one at 179000 moves it to
// 299000. The clock ends at 298000, so no sibling has come, although the kind was busy nearly
// throughout.
TEST_F(Scheduler, AResultBeforeTheTimerCancelsTheSibling) {
  handshake(0);
  clock.advance(60000);
  result(0, {0});
  ASSERT_EQ(generates(0), 2);  // kicked again, with a fresh timer
  clock.advance(119000);
  result(0, {0});
  clock.advance(119000);
  EXPECT_EQ(store->workersOf(keyOf(0)).size(), 1u);
}

TEST_F(Scheduler, IdleWorkersArePrunedToOne) {
  fourBusy();
  clock.advance(120000);  // siblings 40..43 for kinds 0..3
  ASSERT_EQ(store->workersOf(keyOf(1)).size(), 2u);
  result(1, {1});  // kind 1 works again, timer armed anew
  ASSERT_EQ(generates(1), 2);
  clock.advance(120000);
  ASSERT_EQ(store->workersOf(keyOf(1)).size(), 3u);
  // Read from the store rather than written as a number, since it depends on how many workers
  // other kinds have been given.
  const int third = store->workersOf(keyOf(1)).back().workerId;
  fillToDesired(1);
  handshake(41);
  handshake(third);  // both idle: the bin is full
  // The result leaves all three workers of the kind idle, which is when the extra ones are
  // stopped; the first one stays.
  result(1, {});
  const auto left = store->workersOf(keyOf(1));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.front().workerId, 1);
  EXPECT_TRUE(scripts[41]->stopped);
  EXPECT_TRUE(scripts[third]->stopped);

  // One idle and two busy: nothing goes.
  handshake(40);  // kind 0's sibling, kicked: kind 0 now has two busy workers
  ASSERT_EQ(generates(40), 1);
  clock.advance(120000);
  ASSERT_EQ(store->workersOf(keyOf(0)).size(), 3u);
  result(0, {});
  EXPECT_EQ(store->workersOf(keyOf(0)).size(), 3u);
}

// The wait doubles from 1000 ms with each empty result; after 32000 it would be 64000 but is held
// at 60000. Stepping to one millisecond before the end and then over it pins the exact length. A
// result with puzzles is followed by work at once and sets the next wait back to 1000.
TEST_F(Scheduler, EmptyRunsBackOffFromOneToSixtySeconds) {
  handshake(0);
  int expected = 1;
  for (int wait : {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}) {
    result(0, {});
    clock.advance(wait - 1);
    EXPECT_EQ(generates(0), expected) << wait;
    clock.advance(1);
    EXPECT_EQ(generates(0), ++expected) << wait;
  }
  result(0, {0});  // puzzles end the wait
  EXPECT_EQ(generates(0), expected + 1);
  result(0, {});
  clock.advance(1000);
  EXPECT_EQ(generates(0), expected + 2);
}

// A queue folder that takes no writes (a link to a missing place, a full disk) holds the
// workers back, longer while writes keep failing, and is printed once; a player waiting for
// a kind still gets it made, and the first write that lands lets everyone go on.
TEST_F(Scheduler, FailedBinWritesHoldTheWorkersBackAndArePrintedOnce) {
  storage_fixture::DebugLines lines;
  // Earlier lines stay in the list, so this counts the failures printed since the test began.
  const auto failures = [] {
    return storage_fixture::DebugLines::taken().filter("persisting queue").size();
  };
  // Buckets 5 and 6 file into two other bins: kind 0's own stays empty and wants work.
  const auto resultWritten = [this](int id) {
    // One result writes two bins, so it makes two failed writes while the folder is blocked.
    result(id, {5, 6});
    writer.waitForPending();
  };
  ASSERT_TRUE(QDir(queues()).removeRecursively());
  writeFile(queues(), "a file where the folder was");
  handshake(0);
  ASSERT_EQ(generates(0), 1);
  // The worker is kicked as soon as the result arrives; the failure comes after that and starts a
  // wait of 1000 ms.
  resultWritten(0);  // kicked again before its write failed
  EXPECT_EQ(generates(0), 2);
  EXPECT_EQ(failures(), 1);

  resultWritten(0);  // fails during the wait: neither kicked nor printed
  handshake(20);     // nor is a kind whose worker comes up now
  EXPECT_EQ(generates(0), 2);
  EXPECT_EQ(generates(20), 0);
  store->prioritize(SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::quickie);
  EXPECT_EQ(generates(20), 1);  // a player waits for it
  clock.advance(999);
  EXPECT_EQ(generates(0), 2);
  clock.advance(1);
  EXPECT_EQ(generates(0), 3);

  // Failures during a wait do not lengthen it: after the first wait of 1000 ms the next is 2000,
  // although four writes had failed by then. The worker is now held at once when its result comes
  // in, and goes on when the wait is over.
  for (int wait : {2000, 4000}) {
    resultWritten(0);
    clock.advance(wait - 1);
    EXPECT_EQ(generates(0), wait == 2000 ? 3 : 4) << wait;
    clock.advance(1);
    EXPECT_EQ(generates(0), wait == 2000 ? 4 : 5) << wait;
  }
  EXPECT_EQ(failures(), 1);

  // Writable again during a wait: the next write lands and the workers go on at once.
  resultWritten(0);
  EXPECT_EQ(generates(0), 5);
  // The clock is not moved from here on, so the kick that follows comes from the write that lands,
  // not from the end of the wait.
  ASSERT_TRUE(QFile::remove(queues()));
  resultWritten(0);
  EXPECT_EQ(generates(0), 6);
  // The puzzles whose writes failed stayed in memory: five from the blocked results and one from
  // the last make 6.
  EXPECT_EQ(fileEntries(binFile(keyOf(5))).size(), 6u);
  // Five results came in while the folder was blocked, with two bins each: 10 failed writes.
  EXPECT_EQ(storage_fixture::DebugLines::taken().filter("written again, after 10 failed").size(),
            1);
  resultWritten(0);
  EXPECT_EQ(generates(0), 7);
  EXPECT_EQ(failures(), 1);
}

TEST_F(Scheduler, AWorkerThatEndsFreesItsSlotAndIsReplacedAfterTheWait) {
  fourBusy();
  handshake(4);
  // Ready but without a slot, so it is the one to gain when worker 0 ends.
  EXPECT_EQ(generates(4), 0);
  scripts[0]->replies.ended(0);
  deliver();
  EXPECT_EQ(store->activeWorkers(), 4);  // the slot went to kind 4
  EXPECT_EQ(generates(4), 1);
  EXPECT_TRUE(store->workersOf(keyOf(0)).empty());
  clock.advance(1000);
  ASSERT_EQ(store->workersOf(keyOf(0)).size(), 1u);
  // The replacement gets the next unused id, 40, instead of taking over 0.
  EXPECT_EQ(store->workersOf(keyOf(0)).front().workerId, 40);
}

// The test still holds the replies of a stopped worker, as a thread might that finishes late.
// Calling them must neither file a puzzle nor bring a worker back.
TEST_F(Scheduler, RepliesAfterStoppingTouchNothing) {
  handshake(0);
  store->stopWorkers();
  EXPECT_TRUE(scripts[0]->stopped);
  result(0, {0});
  EXPECT_EQ(depthOf(0), 0);
  EXPECT_EQ(store->activeWorkers(), 0);
}

// --- real threads

TEST(QueueWorkerSeeds, DependOnTheIdAndTheSalt) {
  namespace d = models::detail;
  std::vector<uint32_t> firstThree;
  uint32_t seed = d::firstSeed(0, 0);
  // Each seed is made from the one before, here 506952121 further on. The value of firstSeed
  // itself is not used for a harvest; the worker starts with its successor.
  for (int i = 0; i < 3; ++i) firstThree.push_back(seed = d::nextSeed(seed));
  EXPECT_EQ(firstThree, (std::vector<uint32_t>{506952122u, 1013904243u, 1520856364u}));
  EXPECT_EQ(d::nextSeed(d::firstSeed(1, 0)), 507052125u);
  EXPECT_NE(d::nextSeed(d::firstSeed(0, 12345)), 506952122u);
}

TEST(ThreadQueueWorker, HarvestsWithItsSeedsAndLivesOnAfterAThrow) {
  // What the callbacks capture is declared before the worker, so it outlives the worker's thread.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint32_t> seeds;
  int results = 0, handshakes = 0;
  QueueWorkerReplies replies;
  replies.handshake = [&](int) {
    std::lock_guard lock(mutex);
    ++handshakes;
    changed.notify_all();
  };
  replies.result = [&](int, std::vector<HarvestedPuzzle> p) {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(p.empty());
    ++results;
    changed.notify_all();
  };
  bool ended = false;
  replies.ended = [&](int) { ended = true; };
  // The first harvest throws. It still has to give an empty result, since the store frees a slot
  // on a result, and the thread has to go on with the next seed.
  auto body = [&](PuzzleFFI &, SudokuMapType, SudokuAdjType, uint32_t seed) {
    {
      std::lock_guard lock(mutex);
      seeds.push_back(seed);
    }
    if (seeds.size() == 1) throw std::runtime_error("allocation failed");
    return std::vector<HarvestedPuzzle>{};
  };
  ThreadQueueWorker worker(
      {0, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::quickie, 0, 0}, replies,
      body);
  // Three orders are given without waiting for a result; none may be lost or merged.
  for (int i = 0; i < 3; ++i) worker.generate();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return results == 3; }));
  }
  // After the join nothing else touches the counters, so they are read without the lock.
  worker.join();
  EXPECT_EQ(handshakes, 1);
  EXPECT_EQ(seeds, (std::vector<uint32_t>{506952122u, 1013904243u, 1520856364u}));
  EXPECT_FALSE(ended);
}

TEST(ThreadQueueWorker, TellsWhenItsThreadEndsOtherwise) {
  std::atomic<bool> ended{false};
  QueueWorkerReplies replies;
  // An exception outside a harvest ends the thread, and that must be reported under the worker's
  // own id.
  replies.handshake = [](int) { throw std::runtime_error("no engine"); };
  replies.result = [](int, std::vector<HarvestedPuzzle>) {};
  replies.ended = [&](int id) { ended = id == 7; };
  ThreadQueueWorker worker(
      {7, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::quickie, 0, 0}, replies,
      {});
  QDeadlineTimer deadline(10000);
  while (!ended && !deadline.hasExpired())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(ended);
  worker.join();

  // One that is stopped says nothing.
  std::atomic<bool> stoppedEnded{false};
  QueueWorkerReplies quiet;
  quiet.handshake = [](int) {};
  quiet.result = [](int, std::vector<HarvestedPuzzle>) {};
  quiet.ended = [&](int) { stoppedEnded = true; };
  {
    // The worker is stopped by its destructor at the end of this scope; an end that was asked for
    // is not reported.
    ThreadQueueWorker stopped(
        {8, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::quickie, 0, 0}, quiet,
        {});
  }
  EXPECT_FALSE(stoppedEnded);
}

TEST(QueueWorkersOnTheEngine, FillBinsWithFourAtATimeAndStopQuickly) {
  storage_fixture::ensureApplication();
  QTemporaryDir dir;
  FolderWriter writer;
  PuzzleQueueStore store(dir.path() + "/queues", dir.path() + "/no_archive.z", &writer);
  ASSERT_TRUE(resultOf(store.load()).ok());
  std::atomic<int> running{0}, most{0};
  PuzzleQueueStore::WorkerSetup setup;
  setup.factory =
      threadWorkers([&](PuzzleFFI &ffi, SudokuMapType map, SudokuAdjType adj, uint32_t seed) {
        const int now = ++running;
        int seen = most.load();
        // Raises the maximum without a lock: a failed exchange puts the current value into seen,
        // and the loop goes on only while now is still larger.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::vector<HarvestedPuzzle> puzzles = ffi.harvestInto(map, adj, seed);
        --running;
        return puzzles;
      });
  store.setWorkerSetup(setup);
  store.startWorkers();
  auto filed = [&store] {
    int n = 0;
    for (const auto &[key, entries] : store.bins()) n += static_cast<int>(entries.size());
    return n;
  };
  QDeadlineTimer deadline(240000);
  // Results reach the store through this thread's event loop, so waiting without processing events
  // would file nothing.
  while (filed() < 100 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_GE(filed(), 100);
  EXPECT_LE(most.load(), 4);
  for (const auto &[key, entries] : store.bins())
    for (const PuzzleQueueEntry &entry : entries) {
      EXPECT_EQ(entry.kindKey(), key);
      EXPECT_EQ(entry.puzzleBytes.size(), static_cast<size_t>(puzzle_state::kByteSize));
    }
  // Four harvests running, then stop.
  QDeadlineTimer busy(20000);
  // Stopping is measured with four harvests under way, not with idle workers.
  while (running.load() < 4 && !busy.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  ASSERT_EQ(running.load(), 4);
  const auto started = std::chrono::steady_clock::now();
  store.stopWorkers();
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, std::chrono::seconds(1));
  // By the time stopWorkers returns no harvest is running any more, and it must get there in under
  // a second instead of waiting for long harvests to finish.
  EXPECT_EQ(running.load(), 0);
  EXPECT_TRUE(store.workersOf(store.allCombos()[0].key()).empty());
}

}  // namespace
