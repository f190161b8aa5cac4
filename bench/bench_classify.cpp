// Times sudoku_classify_clues on every puzzle of the given files (puzzle line format).
// Usage: bench_classify <puzzle file>...
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "puzzle/core/puzzle_line.h"
#include "sudoku_engine.h"

using namespace puzzle;

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <puzzle file>...\n", argv[0]);
    return 2;
  }
  std::vector<double> millis;
  // Slots 0 to 9 count the difficulties; slot 10 takes calls that failed or gave a value outside
  // that range, so the counts add up to the number of timed puzzles.
  std::array<int, 11> byDifficulty{};
  for (int f = 1; f < argc; ++f) {
    std::ifstream in(argv[f]);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[f]);
      return 2;
    }
    std::string text;
    while (std::getline(in, text)) {
      auto line = parsePuzzleLine(text);
      // Lines that do not parse are passed over and enter no figure.
      if (!line) continue;
      // The C call takes pointers to 32-bit integers, so the values are copied first, before the
      // clock starts.
      std::vector<int32_t> clues(line->clues.begin(), line->clues.end()),
          groups(line->groups.begin(), line->groups.end());
      SudokuClassifyResultNative record{};
      const auto start = std::chrono::steady_clock::now();
      const int32_t ok = sudoku_classify_clues(clues.data(), groups.data(), line->irregular ? 1 : 0,
                                               line->isX ? 1 : 0, &record);
      millis.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      ++byDifficulty[ok && record.difficulty >= 0 && record.difficulty <= 9 ? record.difficulty
                                                                            : 10];
    }
  }
  // The median and maximum below index into the list, so it must not be empty.
  if (millis.empty()) {
    std::fprintf(stderr, "no puzzles\n");
    return 2;
  }
  std::printf("difficulty counts (0..9, none):");
  for (int n : byDifficulty) std::printf(" %d", n);
  std::printf("\n");
  std::sort(millis.begin(), millis.end());
  const double median = millis[millis.size() / 2];
  // Integer arithmetic picks the index: 200 times give 198, and a single time gives 0.
  const double p99 = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
  std::printf("max_ms: %.3f\n", millis.back());
  std::printf("puzzles: %zu median_ms: %.3f p99_ms: %.3f\n", millis.size(), median, p99);
  return 0;
}
