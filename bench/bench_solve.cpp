// Counts the solutions (up to two) of every puzzle of a file and reports the rate.
// Usage: bench_solve <puzzle file> [repeats]
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "puzzle/core/puzzle_line.h"
#include "puzzle/core/solution_counter.h"

using namespace puzzle;

namespace {

struct Entry {
  std::vector<int8_t> clues;
  int layout = 0;
};

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <puzzle file> [repeats]\n", argv[0]);
    return 2;
  }
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<SolutionCounter> counters;
  std::map<std::pair<std::vector<int>, bool>, int> layoutIndex;
  std::vector<Entry> puzzles;
  std::string line;
  while (std::getline(in, line)) {
    const auto puzzle = parsePuzzleLine(line);
    if (!puzzle) continue;
    const auto key = std::make_pair(puzzle->groups, puzzle->isX);
    auto found = layoutIndex.find(key);
    if (found == layoutIndex.end()) {
      const auto layout = HouseLayout::forBoard(puzzle->groups, puzzle->isX);
      if (!layout) continue;
      counters.emplace_back(*layout);
      found = layoutIndex.emplace(key, static_cast<int>(counters.size()) - 1).first;
    }
    puzzles.push_back(
        {std::vector<int8_t>(puzzle->clues.begin(), puzzle->clues.end()), found->second});
  }
  if (puzzles.empty()) {
    std::fprintf(stderr, "no puzzles in %s\n", argv[1]);
    return 2;
  }
  long counts[3] = {0, 0, 0};
  long long nodes = 0;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = threadCpuSeconds();
  for (int r = 0; r < repeats; ++r) {
    for (const Entry &entry : puzzles) {
      const CountResult result = counters[entry.layout].count(std::span<const int8_t>(entry.clues));
      ++counts[result.solutions];
      nodes += result.nodes;
    }
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The rate of one core: processor time of this thread, so other load on the machine
  // does not count against it.
  const double seconds = threadCpuSeconds() - cpuStart;
  const double total = static_cast<double>(puzzles.size()) * repeats;
  std::printf("file: %s\n", argv[1]);
  std::printf("puzzles: %zu x %d  none: %ld  unique: %ld  several: %ld  guesses/puzzle: %.2f\n",
              puzzles.size(), repeats, counts[0] / repeats, counts[1] / repeats,
              counts[2] / repeats, nodes / total);
  std::printf("wall us/puzzle: %.3f  wall puzzles/s: %.0f\n", wall * 1e6 / total, total / wall);
  std::printf("us/puzzle: %.3f\n", seconds * 1e6 / total);
  std::printf("puzzles/s: %.0f\n", total / seconds);
  return 0;
}
