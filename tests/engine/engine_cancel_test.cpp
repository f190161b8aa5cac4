#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine_fixture.h"

namespace {

struct CancelledRun {
  int32_t result = -1;
  long cancelsDuring = 0;  // cancels issued while the call ran
};

// Generates while a second thread keeps cancelling until the call is over.
CancelledRun generateWhileCancelling(int map, int adj) {
  Engine engine;
  std::atomic<bool> done{false};
  std::atomic<long> issued{0};
  std::thread canceller([&] {
    while (!done.load()) {
      sudoku_cancel(engine.h());
      issued.fetch_add(1);
      std::this_thread::yield();
    }
  });
  while (issued.load() == 0) std::this_thread::yield();
  CancelledRun run;
  const long before = issued.load();
  run.result = sudoku_generate(engine.h(), map, adj, 9, 1);
  run.cancelsDuring = issued.load() - before;
  done.store(true);
  canceller.join();
  return run;
}

}  // namespace

TEST(EngineCancel, AGenerationCancelledFromAnotherThreadFails) {
  for (const auto &[map, adj] : {std::pair{0, 0}, {1, 1}}) {
    // A generation starts by clearing old cancels, so only cancels that land while it
    // runs count; on a busy machine the canceller may not get to run in time.
    bool landed = false;
    for (int attempt = 0; attempt < 20 && !landed; ++attempt) {
      const CancelledRun run = generateWhileCancelling(map, adj);
      if (run.cancelsDuring < 3) continue;
      landed = true;
      EXPECT_EQ(run.result, 0) << map << adj << " after " << run.cancelsDuring << " cancels";
    }
    EXPECT_TRUE(landed);
  }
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
  cancel.store(true);
  worker.join();
  EXPECT_TRUE(result.aborted);
  EXPECT_LT(result.solutions, 1 << 30);
}
