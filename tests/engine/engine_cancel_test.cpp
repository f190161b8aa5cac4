/*
 * Checks that a cancel ends work in progress and does not outlive the call it stopped. Two tests
 * go through the engine handle: one cancels over and over from a second thread while a generation
 * runs, the other sends a single cancel before the call starts. The third hands SolutionCounter an
 * atomic flag directly and raises it from the test's thread. Nothing forces the threads to
 * overlap, so the first test repeats a try until enough cancels were counted.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine_fixture.h"

using namespace puzzle;
using namespace engine_fixture;

namespace {

struct CancelledRun {
  int32_t result = -1;
  long cancelsDuring = 0;  // cancels issued while the call ran
};

// Generates while a second thread, started as the call begins, keeps cancelling until the
// call is over.
CancelledRun generateWhileCancelling(int map, int adj) {
  Engine engine;
  std::atomic<bool> calling{false}, done{false};
  std::atomic<long> issued{0};
  std::thread canceller([&] {
    while (!calling.load()) std::this_thread::yield();
    // `calling` is set just before sudoku_generate, not inside it; the pause gives the call time
    // to get under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    while (!done.load()) {
      sudoku_cancel(engine.h());
      issued.fetch_add(1);
      std::this_thread::yield();
    }
  });
  CancelledRun run;
  calling.store(true);
  run.result = sudoku_generate(engine.h(), map, adj, 9, 1);
  // Read before `done` is set, which keeps most late cancels out. One sent between the return and
  // this load is still counted, so a count of one or two does not prove that a cancel met the
  // running call.
  run.cancelsDuring = issued.load();
  done.store(true);
  canceller.join();
  return run;
}

}  // namespace

TEST(EngineCancel, AGenerationCancelledFromAnotherThreadFails) {
  for (const auto &[map, adj] : {std::pair{0, 0}, {1, 1}}) {
    // On a busy machine the canceller may not get to run before the search is over.
    bool landed = false;
    for (int attempt = 0; attempt < 100 && !landed; ++attempt) {
      const CancelledRun run = generateWhileCancelling(map, adj);
      if (run.cancelsDuring < 3) continue;
      landed = true;
      EXPECT_EQ(run.result, 0) << map << adj << " after " << run.cancelsDuring << " cancels";
    }
    EXPECT_TRUE(landed);
  }
}

TEST(EngineCancel, ACancelBeforeTheCallStopsItAndIsClearedWhenItReturns) {
  for (const auto &[map, adj] : {std::pair{0, 0}, {1, 1}}) {
    SCOPED_TRACE(std::to_string(map) + std::to_string(adj));
    Engine engine(fixtures::line(fixtures::kSquareLine));
    const std::vector<uint8_t> loaded = engine.bytes();
    sudoku_cancel(engine.h());
    EXPECT_EQ(sudoku_generate(engine.h(), map, adj, 1, 1), 0);
    EXPECT_EQ(engine.bytes(), loaded);
    // The same call now succeeds, because the stopped one used up the pending cancel.
    EXPECT_EQ(sudoku_generate(engine.h(), map, adj, 1, 1), 1);
  }
  Engine engine;
  std::array<int32_t, 81> clues{};
  sudoku_cancel(engine.h());
  EXPECT_EQ(sudoku_generate_harvest(engine.h(), 0, 0, 200000, 2500, 4242), 0);
  for (int d = 0; d <= 9; ++d) EXPECT_LT(sudoku_harvest_clues(d, clues.data()), 0) << d;
  EXPECT_NE(sudoku_generate_harvest(engine.h(), 0, 0, 200000, 2500, 4242), 0);
}

TEST(EngineCancel, ACountCancelledFromAnotherThreadStops) {
  const auto layout = *HouseLayout::forBoard(fixtures::line(fixtures::kSquareLine).groups, false);
  const SolutionCounter counter(layout);
  std::atomic<bool> cancel{false};
  std::atomic<bool> started{false};
  CountResult result;
  std::thread worker([&] {
    CountLimits limits;
    limits.maxSolutions = 1 << 30;  // far more than it could finish
    limits.cancel = &cancel;
    started.store(true);
    result = counter.count(std::vector<int>(81, 0), limits);
  });
  while (!started.load()) std::this_thread::yield();
  // `started` is set before count() is entered, so the flag may already be up when the search
  // begins. It stays up, so the count has to stop in either case.
  cancel.store(true);
  worker.join();
  EXPECT_TRUE(result.aborted);
  EXPECT_LT(result.solutions, 1 << 30);
}
