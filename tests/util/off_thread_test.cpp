/*
 * Checks that work handed to the pool runs there, and that its answer reaches the thread of the
 * context object or is dropped when that object is gone. The tests hold the work back with a
 * promise, so that the context can be destroyed or the answer left waiting at a chosen moment.
 * Each release has to come before waiting for the pool, or the wait would never end. The last test
 * covers mapOnPool, including calls made from the threads of the pool it maps on.
 */
#include "util/off_thread.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"

using fixture::ensureWidgetApplication;
using fixture::waitUntil;

TEST(RunOffThread, WorksOnThePoolAndAnswersOnTheContextsThread) {
  ensureWidgetApplication();
  QObject page;
  QThread *worker = nullptr;
  QThread *answerer = nullptr;
  // Doubles as the sign that the answer came. It is set after answerer, so both thread pointers
  // are filled once the wait below ends.
  std::optional<int> answer;
  util::runOffThread(
      &page,
      [&worker] {
        worker = QThread::currentThread();
        return 42;
      },
      [&](int value) {
        answerer = QThread::currentThread();
        answer = value;
      });
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, 42);
  EXPECT_NE(worker, QThread::currentThread());
  EXPECT_EQ(answerer, QThread::currentThread());
}

TEST(RunOffThread, AResultAfterTheContextIsGoneIsDropped) {
  ensureWidgetApplication();
  struct Case {
    const char *name;
    bool beforeTheResult;
  };
  // Gone while the work runs, or after its result was sent but before it arrived.
  for (const Case &c : {Case{"while working", true}, Case{"while the answer waits", false}}) {
    auto page = std::make_unique<QObject>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int answers = 0;
    util::runOffThread(
        page.get(),
        [released] {
          released.wait();
          return 1;
        },
        [&answers](int) { ++answers; });
    if (c.beforeTheResult) page.reset();
    release.set_value();
    // With the work over and no events processed yet, the second case has its answer waiting in
    // this thread's queue while the page is still alive.
    util::sharedPool().waitForDone();
    // Destroys the page in the second case; in the first it is already gone and this does nothing.
    page.reset();
    // Gives a waiting answer its chance to arrive. Without this, answers would stay 0 even if
    // nothing were dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0) << c.name;
  }
}

TEST(RunOffThread, TheFutureFinishesOnTheContextsThreadOrIsCanceled) {
  ensureWidgetApplication();
  QObject page;
  QFuture<std::string> future = util::runOffThread(&page, [] { return std::string("read"); });
  QThread *continuedOn = nullptr;
  // Attached after the work started: the future finishes only on this thread.
  QFuture<void> next =
      future.then([&continuedOn](const std::string &) { continuedOn = QThread::currentThread(); });
  ASSERT_TRUE(waitUntil([&] { return next.isFinished(); }));
  EXPECT_EQ(future.result(), "read");
  EXPECT_EQ(continuedOn, QThread::currentThread());

  auto gone = std::make_unique<QObject>();
  std::promise<void> release;
  QFuture<int> dropped = util::runOffThread(gone.get(), [released = release.get_future().share()] {
    released.wait();
    return 1;
  });
  // The work is still blocked on the promise, so the future has to be finished and canceled by the
  // loss of its context alone.
  gone.reset();
  EXPECT_TRUE(dropped.isFinished());
  EXPECT_TRUE(dropped.isCanceled());
  release.set_value();
  util::sharedPool().waitForDone();
}

namespace {

// Notes the thread of every connection of its that is undone.
class WatchedContext : public QObject {
 public:
  // Returns a copy made under the lock, so the caller can walk it while another thread may still
  // be adding.
  std::vector<QThread *> undoneOn() {
    std::lock_guard lock(mutex_);
    return undoneOn_;
  }

 protected:
  // Qt calls this on the thread that undoes the connection, which makes the current thread the one
  // to note. The lock is needed because that could be a pool thread.
  void disconnectNotify(const QMetaMethod &) override {
    std::lock_guard lock(mutex_);
    undoneOn_.push_back(QThread::currentThread());
  }

 private:
  std::mutex mutex_;
  std::vector<QThread *> undoneOn_;
};

}  // namespace

// Undoing a connection reads its sender; from a pool thread that races the context's own.
TEST(RunOffThread, TheWatchOnTheContextIsUndoneOnTheContextsThread) {
  ensureWidgetApplication();
  WatchedContext page;
  std::promise<void> release;
  bool answered = false;
  util::runOffThread(
      &page,
      [released = release.get_future().share()] {
        released.wait();
        return 1;
      },
      [&answered](int) { answered = true; });
  // The pool's way back is now the last one left.
  release.set_value();
  ASSERT_TRUE(waitUntil([&] { return answered; }));
  ASSERT_TRUE(util::sharedPool().waitForDone(std::chrono::seconds(10)));
  // The answer may come before the connection is undone, so this waits for a first entry; the loop
  // below would pass on an empty list.
  ASSERT_TRUE(waitUntil([&] { return !page.undoneOn().empty(); }));
  for (QThread *thread : page.undoneOn()) EXPECT_EQ(thread, QThread::currentThread());
}

TEST(MapOnPool, EveryItemOnceInOrderAlsoFromAFullPool) {
  ensureWidgetApplication();
  std::vector<int> items;
  for (int i = 0; i < 200; ++i) items.push_back(i);
  const auto square = [](int i) { return i * i; };
  std::vector<int> expected;
  for (int i : items) expected.push_back(square(i));
  EXPECT_EQ(util::mapOnPool(items, square), expected);
  EXPECT_TRUE(util::mapOnPool(std::vector<int>{}, square).empty());

  // Every thread of a pool maps at once: each takes its own items, none waits for a thread.
  util::WorkPool pool(2, 0);
  std::mutex mutex;
  std::vector<std::vector<int>> results;
  for (int i = 0; i < 2; ++i) {
    util::startOnPool(pool, [&] {
      // Blocks a pool thread until its 200 items are done. With both threads in here, a version
      // that needed a further thread would stall.
      std::vector<int> result = util::mapOnPool(items, square, pool);
      std::lock_guard lock(mutex);
      results.push_back(std::move(result));
    });
  }
  // The time limit turns a stall into a failed assertion at this point.
  ASSERT_TRUE(pool.waitForDone(std::chrono::seconds(10)));
  std::lock_guard lock(mutex);
  ASSERT_EQ(results.size(), 2u);
  for (const auto &result : results) EXPECT_EQ(result, expected);
}
