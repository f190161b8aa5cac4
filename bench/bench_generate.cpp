// Generation speed of every puzzle kind, harvest rates of every variant, the techniques
// the classifier reports per difficulty, and how soon a cancel ends a generation.
// Usage: bench_generate <group-map folder> [puzzles per kind] [harvests per variant] [variant 0..3]
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

#include "sudoku_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

const char *kDifficultyNames[10] = {"quickie", "easy",    "modEasy",  "moderate", "modHard",
                                    "hard",    "vicious", "fiendish", "hell",     "beyondHell"};

// Per difficulty: in how many puzzles each technique code placed at least one cell.
using TechniqueTally = std::array<std::map<int, int>, 10>;

void tally(SudokuEngine *h, int mapType, int adjType, int difficulty, TechniqueTally &techniques) {
  SudokuClassifyResultNative record{};
  if (!sudoku_classify_handle(h, mapType, adjType, &record)) return;
  std::array<bool, 64> seen{};
  for (int code : record.cellTechniques) {
    if (code >= 0 && code < 64 && code != 29) seen[code] = true;
  }
  for (int code = 0; code < 64; ++code) {
    if (seen[code]) ++techniques[difficulty][code];
  }
}

double cancelLatencyMs(SudokuEngine *h) {
  std::atomic<bool> started{false};
  Clock::time_point cancelledAt;
  std::thread worker([&] {
    started = true;
    sudoku_generate(h, 1, 1, 8, 1);
  });
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  cancelledAt = Clock::now();
  sudoku_cancel(h);
  worker.join();
  return secondsSince(cancelledAt) * 1000;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(
        stderr,
        "usage: %s <group-map folder> [puzzles per kind] [harvests per variant] [variant]\n",
        argv[0]);
    return 2;
  }
  sudoku_set_group_maps_dir(argv[1]);
  const int perKind = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const int harvests = argc > 3 ? std::max(0, std::atoi(argv[3])) : 20;
  const int onlyVariant = argc > 4 ? std::atoi(argv[4]) : -1;
  SudokuEngine *h = sudoku_new();
  TechniqueTally techniques;
  double worstLow = 0, worstHigh = 0;
  int generated = 0, failed = 0;
  double totalSeconds = 0;
  std::printf("kind (map adj difficulty): median_s puzzles_per_s\n");
  for (int variant = 0; variant < 4; ++variant) {
    if (onlyVariant >= 0 && variant != onlyVariant) continue;
    const int mapType = variant / 2, adjType = variant % 2;
    for (int d = 0; d < 10; ++d) {
      std::vector<double> seconds;
      for (int i = 0; i < perKind; ++i) {
        const auto start = Clock::now();
        const int32_t ok = sudoku_generate(h, mapType, adjType, d, 1);
        seconds.push_back(secondsSince(start));
        if (ok == 1) {
          ++generated;
          tally(h, mapType, adjType, d, techniques);
        } else {
          ++failed;
        }
      }
      double sum = 0;
      for (double s : seconds) sum += s;
      totalSeconds += sum;
      const double m = median(seconds);
      (d < 8 ? worstLow : worstHigh) = std::max(d < 8 ? worstLow : worstHigh, m);
      std::printf("%d %d %-10s: %.3f %.1f\n", mapType, adjType, kDifficultyNames[d], m,
                  seconds.size() / sum);
      std::fflush(stdout);
    }
  }
  double harvestRate = 0;
  int variantsHarvested = 0;
  std::printf("variant: harvests_per_s, share of harvests yielding each difficulty (0..9)\n");
  for (int variant = 0; variant < 4 && harvests > 0; ++variant) {
    if (onlyVariant >= 0 && variant != onlyVariant) continue;
    std::array<int, 10> yields{};
    const auto start = Clock::now();
    for (int i = 0; i < harvests; ++i) {
      const int32_t mask =
          sudoku_generate_harvest(h, variant / 2, variant % 2, 200000, 2500, 1000u + i);
      for (int d = 0; d < 10; ++d) yields[d] += (mask >> d) & 1;
    }
    const double rate = harvests / secondsSince(start);
    harvestRate += rate;
    ++variantsHarvested;
    std::printf("%d %d: %.2f  ", variant / 2, variant % 2, rate);
    for (int y : yields) std::printf(" %.2f", static_cast<double>(y) / harvests);
    std::printf("\n");
  }
  std::printf("techniques per difficulty (code: share of puzzles with a cell placed after it)\n");
  for (int d = 0; d < 10; ++d) {
    std::printf("%-10s:", kDifficultyNames[d]);
    for (const auto &[code, n] : techniques[d]) std::printf(" %d:%d", code, n);
    std::printf("\n");
  }
  std::vector<double> latencies;
  for (int i = 0; i < 5; ++i) latencies.push_back(cancelLatencyMs(h));
  std::printf("cancel latency ms (max of 5): %.2f\n",
              *std::max_element(latencies.begin(), latencies.end()));
  sudoku_free(h);
  std::printf(
      "generated: %d failed: %d puzzles_per_s: %.2f worst_median_s_lower8: %.3f "
      "worst_median_s_hell: %.3f "
      "harvests_per_s: %.2f\n",
      generated, failed, generated / totalSeconds, worstLow, worstHigh,
      variantsHarvested ? harvestRate / variantsHarvested : 0.0);
  return 0;
}
