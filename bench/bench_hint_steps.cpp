// Walks the solver driver from each puzzle's start to its solution and times every step.
// Usage: bench_hint_steps <puzzle file> [--no-solution] [--hint] [--limit N]
// --hint times the hint search (hintStep) on each state instead of the step itself.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "puzzle/solver/arrow_engine.h"
#include "puzzle_file.h"
#include "solution_search.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

namespace {

// Nearest rank over indexes 0 to n-1: five values at p 0.5 give 0.5 * 4 + 0.5 = 2.5, cut to index
// 2, the middle one, and p 0.99 gives 4.46, so the largest. The list is taken by value, so sorting
// leaves the caller's order alone. An empty list gives 0, which lets the totals print when no step
// was timed.
double percentile(std::vector<double> sorted, double p) {
  if (sorted.empty()) return 0;
  std::sort(sorted.begin(), sorted.end());
  size_t idx = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(idx, sorted.size() - 1)];
}

// A step without a placement is named after its first elimination, so it must hold at least one.
std::string stepName(const SolveStep &step) {
  if (step.placement) return step.placement->name;
  return step.eliminations.front().justification->name;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <puzzle file> [--no-solution] [--hint] [--limit N]\n", argv[0]);
    return 2;
  }
  bool withSolution = true;
  bool timeHints = false;
  size_t limit = SIZE_MAX;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--no-solution"))
      withSolution = false;
    else if (!std::strcmp(argv[i], "--hint"))
      timeHints = true;
    else if (!std::strcmp(argv[i], "--limit") && i + 1 < argc)
      limit = std::strtoul(argv[++i], nullptr, 10);
  }
  std::vector<PuzzleLine> puzzles = readPuzzleFile(argv[1]);
  // Only ever shortens: resizing a shorter list up to the limit, SIZE_MAX by default, would fill
  // it with blank puzzles.
  if (puzzles.size() > limit) puzzles.resize(limit);
  if (puzzles.empty()) {
    std::fprintf(stderr, "no puzzles in %s\n", argv[1]);
    return 1;
  }

  const ArrowEngine engine;
  std::map<std::string, std::vector<double>> byTechnique;
  std::vector<double> all;
  int unsolved = 0;
  for (const PuzzleLine &p : puzzles) {
    CandidateGrid grid(p.clues, p.groups, p.isX);
    // Searched before any clock starts, and needed even with --no-solution, because the finished
    // grid is compared with it.
    const std::optional<std::vector<int>> found = solution_search::first(grid);
    if (!found) {
      ++unsolved;
      continue;
    }
    const std::vector<int> &solution = *found;
    if (withSolution) grid.setSolution(solution);
    // Eliminations can leave the open count as it was, so a puzzle may take more steps than it has
    // open cells.
    while (grid.openCount() > 0) {
      std::string name;
      const auto t0 = std::chrono::steady_clock::now();
      if (timeHints) {
        std::optional<ArrowHint> hint = engine.hintStep(grid);
        if (hint) name = hint->name;
      }
      const auto t1 = std::chrono::steady_clock::now();
      // Runs in both modes, since this is what moves the walk on; the hint is timed first, on the
      // state this step starts from.
      std::optional<SolveStep> step = engine.step(grid);
      const auto t2 = std::chrono::steady_clock::now();
      // A walk that gets stuck leaves cells open, so the comparison below counts the puzzle as
      // unsolved.
      if (!step) break;
      const double ms =
          std::chrono::duration<double, std::milli>(timeHints ? t1 - t0 : t2 - t1).count();
      byTechnique[timeHints ? name : stepName(*step)].push_back(ms);
      all.push_back(ms);
    }
    if (std::vector<int>(grid.values().begin(), grid.values().end()) != solution) ++unsolved;
  }

  std::printf("%-20s %8s %10s %10s %10s\n", "technique", "steps", "median_ms", "p99_ms", "max_ms");
  // A technique enters the map only together with a time, so no list here is empty and its maximum
  // can be read.
  for (const auto &[name, times] : byTechnique) {
    std::printf("%-20s %8zu %10.4f %10.4f %10.4f\n", name.c_str(), times.size(),
                percentile(times, 0.5), percentile(times, 0.99),
                *std::max_element(times.begin(), times.end()));
  }
  std::printf("puzzles: %zu unsolved: %d solution_known: %s timed: %s\n", puzzles.size(), unsolved,
              withSolution ? "yes" : "no", timeHints ? "hintStep" : "step");
  std::printf("steps: %zu median_ms: %.4f p99_ms: %.4f max_ms: %.4f\n", all.size(),
              percentile(all, 0.5), percentile(all, 0.99),
              all.empty() ? 0.0 : *std::max_element(all.begin(), all.end()));
  return unsolved == 0 ? 0 : 1;
}
