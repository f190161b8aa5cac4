// Counts the solutions (up to two) of every puzzle of a file and reports the rate.
// Usage: bench_solve <puzzle file> [repeats]
//        bench_solve --versus <engine library> <other engine library> <puzzle file> [rounds]
// The second form loads two builds of the engine library into this process and solves
// every puzzle with both through the C interface, round after round in turn; it checks
// that both give the same answers and prints both rates and their ratio.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine_library.h"
#include "puzzle/core/puzzle_line.h"
#include "puzzle/core/solution_counter.h"
#include "sudoku_state_layout.h"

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

std::vector<PuzzleLine> readPuzzles(const char *path) {
  std::vector<PuzzleLine> puzzles;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (auto puzzle = parsePuzzleLine(line)) puzzles.push_back(std::move(*puzzle));
  }
  return puzzles;
}

// The solving calls of one build of the engine.
class SolvingLibrary {
 public:
  explicit SolvingLibrary(const char *path)
      : library_(path),
        setBytes_(library_.symbol<void (*)(SudokuEngine *, const uint8_t *)>(
            "sudoku_set_puzzle_bytes")),
        setup_(library_.symbol<void (*)(SudokuEngine *, int32_t, int32_t)>("sudoku_setup_loaded")),
        getCell_(library_.symbol<void (*)(SudokuEngine *, int32_t, SudokuCellNative *)>(
            "sudoku_get_cell")) {}

  bool ready() const { return library_.engine() && setBytes_ && setup_ && getCell_; }
  const char *path() const { return library_.path(); }

  // State bytes without a header make the engine count the clues' solutions afresh; the
  // kind is set after, which counts once more only on X boards. The answer is the unique
  // solution, all 0 when there is none or several.
  std::array<int8_t, 81> solve(const uint8_t *state, int32_t mapType, int32_t adjType) const {
    setBytes_(library_.engine(), state);
    setup_(library_.engine(), mapType, adjType);
    std::array<int8_t, 81> answer{};
    for (int cell = 0; cell < 81; ++cell) {
      SudokuCellNative out{};
      getCell_(library_.engine(), cell, &out);
      answer[cell] = static_cast<int8_t>(out.solution);
    }
    return answer;
  }

 private:
  EngineLibrary library_;
  void (*setBytes_)(SudokuEngine *, const uint8_t *);
  void (*setup_)(SudokuEngine *, int32_t, int32_t);
  void (*getCell_)(SudokuEngine *, int32_t, SudokuCellNative *);
};

struct StatePuzzle {
  std::vector<uint8_t> state;
  int32_t mapType, adjType;
};

StatePuzzle toState(const PuzzleLine &puzzle) {
  using namespace puzzle_state;
  StatePuzzle out{std::vector<uint8_t>(kByteSize, 0), puzzle.irregular ? 1 : 0,
                  puzzle.isX ? 1 : 0};
  auto write = [&](int cell, int offset, uint32_t value) {
    std::memcpy(out.state.data() + kCellStride * cell + offset, &value, sizeof value);
  };
  for (int cell = 0; cell < 81; ++cell) {
    write(cell, kGroupOffset, static_cast<uint32_t>(puzzle.groups[cell]));
    write(cell, kClueOffset, static_cast<uint32_t>(puzzle.clues[cell]));
    write(cell, kGivenOffset, puzzle.clues[cell] != 0 ? 1u : 0u);
  }
  return out;
}

// Processor seconds one library takes for every puzzle once; the answers are kept.
double timeRound(const SolvingLibrary &library, const std::vector<StatePuzzle> &puzzles,
                 std::vector<std::array<int8_t, 81>> &answers) {
  const double start = threadCpuSeconds();
  for (size_t i = 0; i < puzzles.size(); ++i)
    answers[i] = library.solve(puzzles[i].state.data(), puzzles[i].mapType, puzzles[i].adjType);
  return threadCpuSeconds() - start;
}

int versus(int argc, char **argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s --versus <library> <other library> <puzzle file> [rounds]\n",
                 argv[0]);
    return 2;
  }
  const int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;
  const SolvingLibrary first(argv[2]), second(argv[3]);
  for (const SolvingLibrary *library : {&first, &second}) {
    if (!library->ready()) {
      std::fprintf(stderr, "cannot load the engine from %s: %s\n", library->path(), dlerror());
      return 2;
    }
  }
  std::vector<StatePuzzle> puzzles;
  for (const PuzzleLine &puzzle : readPuzzles(argv[4])) puzzles.push_back(toState(puzzle));
  if (puzzles.empty()) {
    std::fprintf(stderr, "no puzzles in %s\n", argv[4]);
    return 2;
  }
  std::vector<std::array<int8_t, 81>> firstAnswers(puzzles.size()), secondAnswers(puzzles.size());
  std::vector<double> firstTimes, secondTimes;
  for (int round = 0; round < rounds; ++round) {
    firstTimes.push_back(timeRound(first, puzzles, firstAnswers));
    secondTimes.push_back(timeRound(second, puzzles, secondAnswers));
  }
  size_t differing = 0, unique = 0;
  for (size_t i = 0; i < puzzles.size(); ++i) {
    differing += firstAnswers[i] != secondAnswers[i];
    unique += firstAnswers[i][0] != 0;
  }
  // The median round of each, so a round slowed by other load on the machine does not count.
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  const double count = static_cast<double>(puzzles.size());
  const double firstRate = count / median(firstTimes), secondRate = count / median(secondTimes);
  std::printf("file: %s\n", argv[4]);
  std::printf("puzzles: %zu x %d rounds  unique: %zu  answers differing: %zu\n", puzzles.size(),
              rounds, unique, differing);
  std::printf("%s: %.3f us/puzzle\n", first.path(), 1e6 / firstRate);
  std::printf("%s: %.3f us/puzzle\n", second.path(), 1e6 / secondRate);
  std::printf("puzzles/s: %.0f  other: %.0f  ratio: %.3f%s\n", firstRate, secondRate,
              firstRate / secondRate, differing ? "  ANSWERS DIFFER" : "");
  return differing ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1 && std::strcmp(argv[1], "--versus") == 0) return versus(argc, argv);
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
