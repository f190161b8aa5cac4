// Walks each puzzle from its start to its solution by following hints, in placement mode
// (digit assistant off) and in step mode (digit assistant on), and times every request.
// Usage: bench_hint_requests <puzzle file>... [--limit N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "models/puzzle_state.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "puzzle_file.h"
#include "sample_puzzles.h"
#include "solution_search.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

namespace {

constexpr int kRequestLimit = 400;  // per walk; a walk never needs as many

double percentile(std::vector<double> sorted, double p) {
  if (sorted.empty()) return 0;
  std::sort(sorted.begin(), sorted.end());
  const size_t idx = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(idx, sorted.size() - 1)];
}

struct Walk {
  std::vector<double> times;
  bool solved = false;
};

// Applies each hint as the game screen would: a placement is played, erased candidates
// are committed.
Walk walk(const PuzzleLine &puzzle, const std::vector<int> &solution, bool stepMode) {
  const SudokuMapType map = puzzle.irregular ? SudokuMapType::irregular : SudokuMapType::square;
  const SudokuAdjType adj = puzzle.isX ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
  auto ffi = std::make_shared<PuzzleFFI>();
  ffi->restoreBytes(fixtures::bareState(puzzle));
  ffi->setupLoaded(map, adj);
  PuzzleEngine engine;
  engine.setPuzzleKind(map, adj, SudokuDifficulty::moderate);
  engine.loadFromFFI(ffi, std::vector<int>(9, 0));
  // The first request classifies the puzzle through the engine. It runs untimed, before
  // the assistant is switched on, so that it fills no cache.
  engine.requestHint();
  if (stepMode) engine.toggleDigitAssistant();

  Walk result;
  for (int n = 0; n < kRequestLimit && engine.distance() > 0; ++n) {
    const auto t0 = std::chrono::steady_clock::now();
    std::shared_ptr<const Hint> hint = engine.requestHint();
    const auto t1 = std::chrono::steady_clock::now();
    result.times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    if (!hint || !hint->technique) break;
    const HintTechnique &t = *hint->technique;
    if (t.placement) {
      engine.setUserAnswer(t.placement->cell, t.placement->digit);
    } else {
      std::vector<int> codes;
      for (const HintStep &s : t.steps) codes.push_back(s.target.hashCode());
      engine.commitEliminations(codes);
    }
  }
  result.solved = engine.distance() == 0 && !engine.firstError(solution);
  engine.dispose();
  return result;
}

void report(const char *label, const std::vector<double> &times) {
  if (times.empty()) return;
  std::printf("%-10s requests: %zu median_ms: %.3f p99_ms: %.3f max_ms: %.3f\n", label,
              times.size(), percentile(times, 0.5), percentile(times, 0.99),
              *std::max_element(times.begin(), times.end()));
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> files;
  size_t limit = SIZE_MAX;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--limit") && i + 1 < argc)
      limit = std::strtoul(argv[++i], nullptr, 10);
    else
      files.emplace_back(argv[i]);
  }
  std::vector<PuzzleLine> puzzles;
  for (const std::string &file : files) {
    for (PuzzleLine &p : readPuzzleFile(file)) {
      if (puzzles.size() < limit) puzzles.push_back(std::move(p));
    }
  }
  if (puzzles.empty()) {
    std::fprintf(stderr, "usage: %s <puzzle file>... [--limit N]\n", argv[0]);
    return 2;
  }

  std::vector<double> placement, step, all;
  int unsolved = 0;
  for (const PuzzleLine &p : puzzles) {
    const std::optional<std::vector<int>> solution =
        solution_search::first(CandidateGrid(p.clues, p.groups, p.isX));
    if (!solution) {
      ++unsolved;
      continue;
    }
    for (bool stepMode : {false, true}) {
      Walk w = walk(p, *solution, stepMode);
      if (!w.solved) ++unsolved;
      std::vector<double> &into = stepMode ? step : placement;
      into.insert(into.end(), w.times.begin(), w.times.end());
    }
  }
  all = placement;
  all.insert(all.end(), step.begin(), step.end());
  std::printf("puzzles: %zu walks not solved: %d\n", puzzles.size(), unsolved);
  report("placement", placement);
  report("step", step);
  std::printf("requests: %zu median_ms: %.3f p99_ms: %.3f max_ms: %.3f\n", all.size(),
              percentile(all, 0.5), percentile(all, 0.99),
              all.empty() ? 0.0 : *std::max_element(all.begin(), all.end()));
  return unsolved == 0 ? 0 : 1;
}
