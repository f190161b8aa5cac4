/*
 * Checks a thread with a chosen stack size and a pool that runs queued tasks on a limited number
 * of threads. A stack too large to exist forces the failure path: the thread's constructor throws,
 * while the pool keeps its tasks until someone waits for them. Tasks report through locals they
 * capture by reference.
 */
#include "util/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

namespace {

using namespace std::chrono_literals;

// More than the whole address space of a process: no thread of this stack can be made.
constexpr std::size_t kImpossibleStack = std::size_t{1} << 50;

bool waitFor(const std::function<bool()> &done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(SizedThread, RunsOnAStackOfTheAskedSizeOrThrowsWhenNoneCanBeHad) {
  std::size_t stack = 0;
  util::SizedThread thread(512 * 1024, [&stack] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  });
  thread.join();
  EXPECT_GE(stack, 512u * 1024);
  // Linux commonly gives threads 8 MiB by default, so a stack below 2 MiB shows that the asked
  // size was used.
  EXPECT_LT(stack, 2u * 1024 * 1024);

  bool ran = false;
  EXPECT_THROW(util::SizedThread(kImpossibleStack, [&ran] { ran = true; }), std::system_error);
  EXPECT_FALSE(ran);
}

TEST(WorkPool, RunsEveryTaskOnNoMoreThreadsThanItsMaximum) {
  util::WorkPool pool(3, 256 * 1024);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> ran{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  for (int i = 0; i < 50; ++i) {
    // Every task blocks until the promise is set, so none can finish while the 50 are queued and
    // the pool has reason to grow to its limit.
    pool.start([&, released] {
      released.wait();
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      ++ran;
    });
  }
  EXPECT_LE(pool.threadCount(), 3);
  release.set_value();
  ASSERT_TRUE(pool.waitForDone(10s));
  EXPECT_EQ(ran.load(), 50);
  EXPECT_LE(threads.size(), 3u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(WorkPool, IdleThreadsEndAndALaterTaskGetsANewOne) {
  util::WorkPool pool(2, 256 * 1024, 20ms);
  std::atomic<int> ran{0};
  pool.start([&ran] { ++ran; });
  // Waits for the task to have run and for its thread to end after 20 ms idle, so the next start
  // finds no thread.
  ASSERT_TRUE(waitFor([&] { return ran == 1 && pool.threadCount() == 0; }));
  pool.start([&ran] { ++ran; });
  ASSERT_TRUE(pool.waitForDone(10s));
  EXPECT_EQ(ran.load(), 2);
}

// A pool that can make no thread still ends: waiting runs its tasks on the waiter, in the
// order given; cleared tasks never run; the pool goes without waiting for ever.
TEST(WorkPool, WithoutThreadsWaitingRunsTheTasksAndClearedOnesNeverRun) {
  // Declared outside the block because the pool's destructor still runs a task that writes to
  // order.
  std::vector<int> order;
  std::thread::id ranOn;
  {
    util::WorkPool pool(4, kImpossibleStack);
    for (int i = 0; i < 3; ++i) {
      pool.start([&order, &ranOn, i] {
        order.push_back(i);
        ranOn = std::this_thread::get_id();
      });
    }
    EXPECT_EQ(pool.threadCount(), 0);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(pool.waitForDone(10s));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    pool.start([&order] { order.push_back(9); });
    pool.clear();
    pool.waitForDone();
    // Left queued with no wait after it, so the destructor at the end of the block has to run it.
    pool.start([&order] { order.push_back(3); });
  }
  // The pool's end runs what is still queued.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
