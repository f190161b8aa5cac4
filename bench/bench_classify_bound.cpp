// How far real puzzles stay from the classifier's node bound, and how soon clues of no real
// puzzle are stopped at it. Inputs are puzzle files (puzzle line format) and zlib queue
// archives (name ending in .z); a puzzle the count cannot settle within the bound is
// reported as stopped, with the time its classification took. Times are the processor time
// of the one thread, so other load on the machine does not count against them.
// Usage: bench_classify_bound <puzzle file | queue archive>...
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "generation/puzzle_classifier.h"
#include "generation/queue_archive.h"
#include "generation/zlib_bytes.h"
#include "puzzle/core/puzzle_line.h"
#include "puzzle/core/solution_counter.h"
#include "puzzle_file.h"

using namespace puzzle;

namespace {

// Seconds and nanoseconds are joined into milliseconds: 2 s and 500000 ns give 2000.5. Only
// differences between two readings on the same thread mean anything.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The common form of both input kinds: one clue and one group number per cell, with 0 for an open
// cell. From a puzzle file, `mapType` 1 is irregular and `adjType` 1 is X; an archive's own codes
// are taken over unchanged.
struct Input {
  std::vector<int32_t> clues, groups;
  int32_t mapType = 0, adjType = 0;
};

// The length is compared first, because the unsigned subtraction would wrap for a text shorter
// than the ending.
bool endsWith(const std::string &text, const std::string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// An archive that fails to inflate or decode gives an empty list rather than an error of its own;
// `main` treats an empty list as fatal and exits with 2.
std::vector<Input> readInputs(const std::string &path) {
  std::vector<Input> inputs;
  if (endsWith(path, ".z")) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto inflated = engine::zlibInflate(bytes);
    const auto games = inflated ? engine::queue_archive::decode(*inflated) : std::nullopt;
    for (const engine::ArchiveGame &game : games.value_or(std::vector<engine::ArchiveGame>{})) {
      Input input;
      for (int cell = 0; cell < 81; ++cell) {
        // The archive stores the whole solution beside a mark for each given cell, so the clues
        // are the solution with every other cell set to 0.
        input.clues.push_back(game.given[cell] ? game.solution[cell] : 0);
        input.groups.push_back(game.groups[cell]);
      }
      input.mapType = game.mapType;
      input.adjType = game.adjType;
      inputs.push_back(std::move(input));
    }
    return inputs;
  }
  for (const PuzzleLine &line : corpus::readPuzzleFile(path)) {
    inputs.push_back({std::vector<int32_t>(line.clues.begin(), line.clues.end()),
                      std::vector<int32_t>(line.groups.begin(), line.groups.end()),
                      line.irregular ? 1 : 0, line.isX ? 1 : 0});
  }
  return inputs;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <puzzle file | queue archive>...\n", argv[0]);
    return 2;
  }
  // The count below uses the classifier's own constant, so both are held to the same limit.
  const int64_t bound = engine::kClassifyNodeBound;
  int64_t hardest = 0;
  std::string hardestFile;
  size_t total = 0, stoppedTotal = 0;
  double slowestStopMs = 0, slowestSettledMs = 0;
  for (int f = 1; f < argc; ++f) {
    const std::vector<Input> inputs = readInputs(argv[f]);
    if (inputs.empty()) {
      std::fprintf(stderr, "no puzzles in %s\n", argv[f]);
      return 2;
    }
    int64_t most = 0;
    size_t stopped = 0, unique = 0;
    double fileSlowestMs = 0;
    for (const Input &input : inputs) {
      const auto layout = HouseLayout::forBoard(input.groups, input.adjType == 1);
      // A puzzle whose houses cannot be laid out is neither counted nor classified, but it remains
      // in the `puzzles` figure, which is the size of the input list.
      if (!layout) continue;
      CountLimits limits;
      limits.maxNodes = bound;
      // This separate count supplies what the verdict is not asked for here: the number of nodes
      // used. It runs before the clock is read, so its time is not part of `ms`.
      const CountResult count = SolutionCounter(*layout).count(input.clues, limits);
      const double start = threadCpuMs();
      const auto verdict = engine::classifyPuzzle(input.clues.data(), input.groups.data(),
                                                  input.mapType, input.adjType);
      const double ms = threadCpuMs() - start;
      fileSlowestMs = std::max(fileSlowestMs, ms);
      // Stopped puzzles leave the loop here, so they affect neither `most` nor the settled
      // maximum. The classifier is expected to report the same stop, and a disagreement is printed
      // without ending the run.
      if (count.aborted) {
        ++stopped;
        slowestStopMs = std::max(slowestStopMs, ms);
        if (!verdict || !verdict->searchStopped) std::fprintf(stderr, "stop not reported\n");
        continue;
      }
      slowestSettledMs = std::max(slowestSettledMs, ms);
      unique += verdict && verdict->unique;
      most = std::max(most, count.nodes);
    }
    std::printf("%s: puzzles %zu unique %zu stopped %zu most_guesses %lld slowest_ms %.2f\n",
                argv[f], inputs.size(), unique, stopped, static_cast<long long>(most),
                fileSlowestMs);
    total += inputs.size();
    stoppedTotal += stopped;
    // Being strictly greater, a tie keeps the name of the earlier file.
    if (most > hardest) {
      hardest = most;
      hardestFile = argv[f];
    }
  }
  // The margin is the bound divided by the most nodes a settled puzzle needed: a bound of 1000 and
  // a hardest of 250 would print 4.0x. It prints 0.0 when no settled puzzle used a node, which
  // avoids dividing by zero.
  std::printf(
      "bound %lld  hardest settled %lld (%s)  margin %.1fx  settled_max_ms %.2f  "
      "stopped %zu of %zu  stopped_max_ms %.2f\n",
      static_cast<long long>(bound), static_cast<long long>(hardest), hardestFile.c_str(),
      hardest ? static_cast<double>(bound) / static_cast<double>(hardest) : 0.0, slowestSettledMs,
      stoppedTotal, total, slowestStopMs);
  return 0;
}
