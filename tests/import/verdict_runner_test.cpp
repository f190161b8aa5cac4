/*
 * Checks how a verdict runner handles requests that are replaced, cancelled, outlived or failed
 * while work goes on in a shared pool. Most tests swap the engine's classify function for a fake,
 * one that blocks on semaphores and one that throws, so the moment of an answer is under the
 * test's control. The text test uses the real engine. Callbacks record what arrives, and drain
 * gives late answers their chance to show up before the checks.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app_fixture.h"
#include "game_fixture.h"
#include "import/verdict_runner.h"
#include "replaced_symbol.h"
#include "util/work_pool.h"

using namespace import;

namespace {

// A classifier that holds every call until the test lets it go.
QSemaphore entered, released;
// Counted on pool threads and read by the test thread, hence atomic.
std::atomic<int> calls{0};
int32_t heldClassify(const int32_t *, const int32_t *, int32_t, int32_t,
                     SudokuClassifyResultNative *out) {
  ++calls;
  // Signals after counting, so a test woken by this call already sees it in calls.
  entered.release();
  released.acquire();
  *out = {};
  out->difficulty = 2;
  out->hasSolution = out->unique = out->complete = 1;
  return 1;
}

int32_t throwingClassify(const int32_t *, const int32_t *, int32_t, int32_t,
                         SudokuClassifyResultNative *) {
  throw std::runtime_error("no engine");
}

// The tag travels in the format field and comes back with the result, which lets a callback tell
// the requests apart.
ParsedPuzzle tagged(const char *tag) {
  ParsedPuzzle parsed;
  parsed.clues[0] = 1;
  parsed.groupMap = standardBoxMap();
  parsed.format = QString::fromLatin1(tag);
  return parsed;
}

class VerdictRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ensureApplication();
    // The counter is shared by the tests in this process and would otherwise carry over.
    calls = 0;
  }
  // Every pool job done and every queued verdict handed over.
  static void drain() {
    // The wait has to come first: a job still running could post its verdict after the events had
    // been processed.
    util::sharedPool().waitForDone();
    QCoreApplication::processEvents();
  }
};

TEST_F(VerdictRunnerTest, OnlyTheNewestRequestIsAnsweredOnTheOwnersThread) {
  // Declared before the runner and therefore destroyed after it, so the replacement outlasts the
  // runner.
  const fixture::Replaced<puzzle::EngineSymbol::classifyClues> replaced(&heldClassify);
  VerdictRunner runner;
  std::vector<QString> answered;
  bool onOwnThread = true;
  auto note = [&](ImportResult result, std::exception_ptr error) {
    EXPECT_FALSE(error);
    // Once false it stays false, so a single answer on a wrong thread is enough to fail the test.
    onOwnThread = onOwnThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    answered.push_back(result.parsed.format);
  };
  runner.judge(tagged("first"), note);
  entered.acquire();  // the first is being classified
  runner.judge(tagged("second"), note);
  runner.judge(tagged("third"), note);  // replaces the second before it starts
  EXPECT_TRUE(runner.busy());
  // One permit for the first request and one for the third. The second never reaches the
  // classifier, which is why two calls are expected for three requests.
  released.release(2);
  ASSERT_TRUE(fixture::waitUntil([&] { return !runner.busy(); }));
  // Gives an outdated answer to the first request time to arrive, since the exact comparison below
  // would reveal it.
  drain();
  EXPECT_EQ(answered, std::vector<QString>{QStringLiteral("third")});
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(onOwnThread);
}

TEST_F(VerdictRunnerTest, ACancelOrTheRunnersEndDropsTheVerdict) {
  const fixture::Replaced<puzzle::EngineSymbol::classifyClues> replaced(&heldClassify);
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "runner gone" : "cancelled");
    auto runner = std::make_unique<VerdictRunner>();
    bool answered = false;
    runner->judge(tagged("only"), [&](ImportResult, std::exception_ptr) { answered = true; });
    entered.acquire();
    if (destroy) {
      runner.reset();
    } else {
      runner->cancel();
      // Cancelling ends the busy state at once; it does not wait for the held classifier to
      // return.
      EXPECT_FALSE(runner->busy());
    }
    // Has to come before drain, which would wait forever for a job still held in the classifier.
    released.release();
    drain();
    EXPECT_FALSE(answered);
  }
}

TEST_F(VerdictRunnerTest, AnEngineThatThrowsIsAFailedClassification) {
  const fixture::Replaced<puzzle::EngineSymbol::classifyClues> replaced(&throwingClassify);
  VerdictRunner runner;
  std::optional<ImportResult> result;
  std::exception_ptr error;
  runner.judge(tagged("only"), [&](ImportResult r, std::exception_ptr e) {
    result = std::move(r);
    error = e;
  });
  ASSERT_TRUE(fixture::waitUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(error);
  // The failure arrives twice: as the exception and as a result that carries a refusal, so a
  // callback can show either.
  EXPECT_EQ(result->refusal, ImportRefusal::classifierFailed);
  EXPECT_FALSE(result->accepted());
}

}  // namespace

TEST_F(VerdictRunnerTest, ATextIsReadOffTheOwnersThreadAsAskedAndOnlyTheNewestAnswered) {
  const QString clues = QStringLiteral(
      "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79");
  struct Case {
    const char *what;
    QString text;
    bool asX;
    // False means the callback gets an empty result without an error: unreadable text is a normal
    // outcome.
    bool reads;
    puzzle::SudokuAdjType adjType;
  };
  // The long inputs, 20000 blanks on each side or 1,048,576 digits, give the reading itself real
  // work. The second case differs from the first in its X request and must change the adjacency.
  const Case cases[] = {
      {"a puzzle with blanks around", QString(20000, u' ') + clues + QString(20000, u'\n'), false,
       true, puzzle::SudokuAdjType::normal},
      {"the same read as X", QString(20000, u' ') + clues, true, true,
       puzzle::SudokuAdjType::xSudoku},
      {"a long line of digits", QString(1 << 20, u'7'), false, false,
       puzzle::SudokuAdjType::normal},
  };
  for (const Case &c : cases) {
    VerdictRunner runner;
    std::vector<std::optional<ImportResult>> answered;
    // Replaced by the next call before control returns to the event loop, so its callback must
    // never run.
    runner.judgeText(QStringLiteral("replaced before it is read"), false,
                     [&](std::optional<ImportResult>, std::exception_ptr) { FAIL() << c.what; });
    runner.judgeText(c.text, c.asX,
                     [&](std::optional<ImportResult> result, std::exception_ptr error) {
                       EXPECT_FALSE(error) << c.what;
                       answered.push_back(std::move(result));
                     });
    EXPECT_TRUE(runner.busy());
    ASSERT_TRUE(fixture::waitUntil([&] { return !runner.busy(); }, 20000)) << c.what;
    drain();
    // Checked before front() is used, and it also rules out a second answer.
    ASSERT_EQ(answered.size(), 1u) << c.what;
    ASSERT_EQ(answered.front().has_value(), c.reads) << c.what;
    if (!c.reads) continue;
    EXPECT_EQ(answered.front()->parsed.adjType, c.adjType) << c.what;
    EXPECT_EQ(answered.front()->parsed.nClues(), 30) << c.what;
    EXPECT_TRUE(answered.front()->classification) << c.what;
  }
}
