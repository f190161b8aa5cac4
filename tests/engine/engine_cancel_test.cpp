#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine_fixture.h"

TEST(EngineCancel, AGenerationCancelledFromAnotherThreadFails) {
  for (const auto &[map, adj] : {std::pair{0, 0}, {1, 1}}) {
    Engine engine;
    std::atomic<bool> done{false};
    // The cancel repeats until the call is over, so it cannot arrive before the call starts.
    std::thread canceller([&] {
      while (!done.load()) {
        sudoku_cancel(engine.h());
        std::this_thread::yield();
      }
    });
    const int32_t result = sudoku_generate(engine.h(), map, adj, 9, 1);
    done.store(true);
    canceller.join();
    EXPECT_EQ(result, 0);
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
