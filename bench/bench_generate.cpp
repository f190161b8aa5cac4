// Generation speed of every puzzle kind, harvest rates of every variant, the techniques
// the classifier reports per difficulty, and how soon a cancel ends a generation.
// Usage: bench_generate <group-map folder> [puzzles per kind] [harvests per variant] [variant 0..3]
// Two builds of the engine side by side in one run, through the C interface, each generation
// of one taken in turn with one of the other so both see the same load:
//   bench_generate --versus <engine library> <other engine library> <group-map folder>
//   [puzzles per kind] [variant 0..3] [difficulty 0..9]
// Its last line is "kinds: <n> slower: <k> median_ratio: <r>" (other against first).
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>
#include <thread>
#include <vector>

#include "engine_library.h"
#include "sudoku_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Works on its own copy, so the caller's order is kept. An even count takes the upper of the two
// middle values: 1, 2, 3, 4 gives 3. An empty list gives 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

const char *kDifficultyNames[10] = {"quickie", "easy",    "modEasy",  "moderate", "modHard",
                                    "hard",    "vicious", "fiendish", "hell",     "beyondHell"};

// Per difficulty: in how many puzzles each technique code placed at least one cell.
using TechniqueTally = std::array<std::map<int, int>, 10>;

// Classifies the puzzle the handle holds, so it must run before the next generation replaces it.
// `seen` makes a code count once per puzzle, however many cells it placed. Codes outside 0 to 63,
// and code 29, are left out, and a failed classification adds nothing.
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

// Runs a generation on a second thread and cancels it from this one through the same handle. The
// flag is atomic because both threads use it, and it is raised just before the call, so the 30 ms
// pause gives the worker time to get into the generation. Should the generation end before the
// cancel, the result is little more than the time of the join.
double cancelLatencyMs(SudokuEngine *h) {
  std::atomic<bool> started{false};
  Clock::time_point cancelledAt;
  std::thread worker([&] {
    started = true;
    sudoku_generate(h, 1, 1, 8, 1);
  });
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Read before the cancel, so the result runs from the request until the worker has ended.
  cancelledAt = Clock::now();
  sudoku_cancel(h);
  worker.join();
  return secondsSince(cancelledAt) * 1000;
}

// The generation calls of one build of the engine.
class GeneratingLibrary {
 public:
  explicit GeneratingLibrary(const char *path)
      : library_(path),
        setMaps_(library_.symbol<void (*)(const char *)>("sudoku_set_group_maps_dir")),
        generate_(library_.symbol<int32_t (*)(SudokuEngine *, int32_t, int32_t, int32_t, int32_t)>(
            "sudoku_generate")) {}

  // Must be true before `setMaps` or `generate` is used, as both call their function pointers
  // without a check.
  bool ready() const { return library_.engine() && setMaps_ && generate_; }
  void setMaps(const char *dir) const { setMaps_(dir); }
  // Seconds one generation takes, or a negative time when it fails.
  double generate(int mapType, int adjType, int difficulty) const {
    const auto start = Clock::now();
    const int32_t ok = generate_(library_.engine(), mapType, adjType, difficulty, 1);
    const double seconds = secondsSince(start);
    // The sign carries the failure while the size keeps the duration, so a caller can count the
    // failure and still use the time.
    return ok == 1 ? seconds : -seconds;
  }

 private:
  // Must stay the first member: members are initialized in the order they are declared, and both
  // pointers below are looked up through it.
  EngineLibrary library_;
  void (*setMaps_)(const char *);
  int32_t (*generate_)(SudokuEngine *, int32_t, int32_t, int32_t, int32_t);
};

int versus(const char *firstPath, const char *otherPath, const char *maps, int perKind,
           int onlyVariant, int onlyDifficulty) {
  const GeneratingLibrary first(firstPath), other(otherPath);
  if (!first.ready() || !other.ready()) {
    std::fprintf(stderr, "cannot open %s\n", first.ready() ? otherPath : firstPath);
    return 1;
  }
  first.setMaps(maps);
  other.setMaps(maps);
  std::printf("kind (map adj difficulty): median_s first, other, other/first; failed\n");
  std::vector<double> ratios;
  int slower = 0;
  for (int variant = 0; variant < 4; ++variant) {
    if (onlyVariant >= 0 && variant != onlyVariant) continue;
    // The four variants are the pairs of map and adjacency type: 0 is (0, 0), 1 is (0, 1), 2 is
    // (1, 0) and 3 is (1, 1). A negative `onlyVariant` or `onlyDifficulty` selects all.
    const int mapType = variant / 2, adjType = variant % 2;
    for (int d = 0; d < 10; ++d) {
      if (onlyDifficulty >= 0 && d != onlyDifficulty) continue;
      std::vector<double> a, b;
      int failed = 0;
      for (int i = 0; i < perKind; ++i) {
        // Alternate which goes first, so neither always follows the other's cache.
        const bool firstFirst = i % 2 == 0;
        // `x` is whichever build ran first in this pair, `y` the one that ran second. The next
        // line sorts them back by build: for `i` = 1 the other build runs first, so `fromFirst` is
        // `y`.
        const double x = (firstFirst ? first : other).generate(mapType, adjType, d);
        const double y = (firstFirst ? other : first).generate(mapType, adjType, d);
        const double fromFirst = firstFirst ? x : y, fromOther = firstFirst ? y : x;
        // Each comparison adds 0 or 1, so a pair can add two failures. The failed attempts still
        // enter the medians, with the time they took.
        failed += (fromFirst < 0) + (fromOther < 0);
        a.push_back(std::abs(fromFirst));
        b.push_back(std::abs(fromOther));
      }
      const double ma = median(a), mb = median(b);
      // Above 1 the other build is slower: medians of 0.20 s and 0.30 s give 1.50. A zero median
      // for the first build counts as equal, which avoids dividing by zero.
      const double ratio = ma > 0 ? mb / ma : 1.0;
      ratios.push_back(ratio);
      slower += ratio > 1.0;
      std::printf("%d %d %-10s: %.4f %.4f %.2f; %d\n", mapType, adjType, kDifficultyNames[d], ma,
                  mb, ratio, failed);
      // Flushed so that each row appears as soon as it is measured, even when the output goes to a
      // pipe or file.
      std::fflush(stdout);
    }
  }
  // The median is taken over the kinds' ratios, so each kind weighs the same however long its
  // puzzles take.
  std::printf("kinds: %zu slower: %d median_ratio: %.2f\n", ratios.size(), slower, median(ratios));
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 5 && std::string_view(argv[1]) == "--versus") {
    // The default of 21 pairs is odd, so each median is the true middle value. Left out, the
    // variant and difficulty become -1, which means all.
    return versus(argv[2], argv[3], argv[4], argc > 5 ? std::max(1, std::atoi(argv[5])) : 21,
                  argc > 6 ? std::atoi(argv[6]) : -1, argc > 7 ? std::atoi(argv[7]) : -1);
  }
  if (argc < 2) {
    std::fprintf(
        stderr,
        "usage: %s <group-map folder> [puzzles per kind] [harvests per variant] [variant]\n",
        argv[0]);
    return 2;
  }
  // Set before the first generation, as the loops below run irregular maps too.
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
        // Failed generations are timed as well, and their time enters the median and the total.
        seconds.push_back(secondsSince(start));
        if (ok == 1) {
          ++generated;
          // Outside the measured time, and before the next pass overwrites the puzzle in the
          // handle.
          tally(h, mapType, adjType, d, techniques);
        } else {
          ++failed;
        }
      }
      double sum = 0;
      for (double s : seconds) sum += s;
      totalSeconds += sum;
      // The assignment below chooses its target by difficulty: 0 to 7 raise `worstLow`, 8 and 9
      // raise `worstHigh`.
      const double m = median(seconds);
      (d < 8 ? worstLow : worstHigh) = std::max(d < 8 ? worstLow : worstHigh, m);
      // The rate comes from the summed time and the first figure from the median, so one slow
      // puzzle can pull down the rate while the median hardly moves.
      std::printf("%d %d %-10s: %.3f %.1f\n", mapType, adjType, kDifficultyNames[d], m,
                  seconds.size() / sum);
      std::fflush(stdout);
    }
  }
  double harvestRate = 0;
  int variantsHarvested = 0;
  std::printf("variant: harvests_per_s, share of harvests yielding each difficulty (0..9)\n");
  // With zero harvests the whole phase is skipped, so the shares are never divided by zero.
  for (int variant = 0; variant < 4 && harvests > 0; ++variant) {
    if (onlyVariant >= 0 && variant != onlyVariant) continue;
    std::array<int, 10> yields{};
    const auto start = Clock::now();
    for (int i = 0; i < harvests; ++i) {
      // The last argument runs from 1000 upwards and starts over for each variant, so every
      // variant gets the same series.
      const int32_t mask =
          sudoku_generate_harvest(h, variant / 2, variant % 2, 200000, 2500, 1000u + i);
      // Bit `d` of the mask stands for difficulty `d`: a mask of binary 101 adds one to
      // difficulties 0 and 2. One harvest can yield several, so the shares of a variant need not
      // add up to 1.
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
  // Each call joins its worker before returning, so the handle is idle again for the next one and
  // for `sudoku_free`.
  for (int i = 0; i < 5; ++i) latencies.push_back(cancelLatencyMs(h));
  std::printf("cancel latency ms (max of 5): %.2f\n",
              *std::max_element(latencies.begin(), latencies.end()));
  sudoku_free(h);
  // `totalSeconds` holds only the generation calls, so classifying, harvesting and cancelling do
  // not lower `puzzles_per_s`. The harvest figure is the plain average of the variants' rates, or
  // 0 when none was harvested.
  std::printf(
      "generated: %d failed: %d puzzles_per_s: %.2f worst_median_s_lower8: %.3f "
      "worst_median_s_hell: %.3f "
      "harvests_per_s: %.2f\n",
      generated, failed, generated / totalSeconds, worstLow, worstHigh,
      variantsHarvested ? harvestRate / variantsHarvested : 0.0);
  return 0;
}
