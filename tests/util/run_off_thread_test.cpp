/*
 * Checks that work runs off the calling thread, that its answer comes back on the context's
 * thread, and that the answer is dropped once the context is gone. The second test waits on Qt's
 * global thread pool, so it depends on the work being run there.
 */
#include "util/run_off_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>

#include "app_fixture.h"

using namespace util;

TEST(RunOffThread, WorksOnThePoolAndAnswersOnTheContextsThread) {
  fixture::ensureWidgetApplication();
  QObject page;
  QThread *worker = nullptr;
  QThread *answerer = nullptr;
  std::optional<int> answer;
  runOffThread(
      &page,
      [&worker] {
        worker = QThread::currentThread();
        return 42;
      },
      [&](int value) {
        answerer = QThread::currentThread();
        answer = value;
      });
  // The answer needs this thread's event loop, so the wait has to keep events running and not just
  // block.
  ASSERT_TRUE(fixture::waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, 42);
  EXPECT_NE(worker, QThread::currentThread());
  EXPECT_EQ(answerer, QThread::currentThread());
}

TEST(RunOffThread, AResultAfterTheContextIsGoneIsDropped) {
  fixture::ensureWidgetApplication();
  auto page = std::make_unique<QObject>();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  int answers = 0;
  runOffThread(
      page.get(),
      [released] {
        released.wait();
        return 1;
      },
      [&answers](int) { ++answers; });
  // The work is still held by the promise, so the context is surely gone before there is a result.
  page.reset();
  release.set_value();
  QThreadPool::globalInstance()->waitForDone();
  // Delivers whatever was queued for this thread; otherwise a wrongly sent answer would go
  // unnoticed.
  QCoreApplication::processEvents();
  EXPECT_EQ(answers, 0);
}
