// Walks the solver driver over puzzles and prints, for each board variant and technique,
// the first state in which the driver's hint is that technique.
// Usage: make_solver_corpus <generated per variant> <seed> [classic puzzle files...]
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "puzzle/solver/arrow_engine.h"
#include "puzzle_maker.h"
#include "solver_corpus.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

namespace {

// Forms the variant half of the key in seen_, for example "irregular x".
std::string variantOf(const PuzzleLine &p) {
  return std::string(p.irregular ? "irregular" : "square") + (p.isX ? " x" : "");
}

// One seen_ set spans all walks, so a variant and technique pair is printed only for the first
// puzzle that reaches it.
class Harvest {
 public:
  void walk(const PuzzleLine &p) {
    CandidateGrid grid(p.clues, p.groups, p.isX);
    // The grid is given its solution before any hint is requested; a puzzle without one is
    // skipped.
    std::optional<std::vector<int>> solution = solution_search::first(grid);
    if (!solution) return;
    grid.setSolution(*solution);
    for (int steps = 0; grid.openCount() > 0 && steps < 1000; ++steps) {
      // The hint is read before the step is taken, so an entry's steps value counts the steps
      // already made: 0 means the starting grid.
      std::optional<ArrowHint> hint = engine_.hintStep(grid);
      if (!hint) return;
      const std::string key = corpusTechnique(*hint);
      // Singles are ruled out before the insert, so found() does not count them either.
      if (key != "Naked Single" && key != "Hidden Single" &&
          seen_.insert({variantOf(p), key}).second) {
        CorpusEntry entry{key, steps, p};
        std::printf("%s\n", entry.toString().c_str());
        std::fflush(stdout);
      }
      if (!engine_.step(grid)) return;
    }
  }

  size_t found() const { return seen_.size(); }

 private:
  ArrowEngine engine_;
  std::set<std::pair<std::string, std::string>> seen_;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <generated per variant> <seed> [puzzle files...]\n", argv[0]);
    return 2;
  }
  const int perVariant = std::atoi(argv[1]);
  PuzzleMaker maker(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
  Harvest harvest;
  // Puzzles from files are walked first and so claim their pairs ahead of generated ones.
  for (int i = 3; i < argc; ++i) {
    for (const PuzzleLine &p : readPuzzleFile(argv[i])) harvest.walk(p);
  }
  // Counts tries, so a variant gets fewer puzzles when the maker returns none.
  for (int n = 0; n < perVariant; ++n) {
    for (bool irregular : {false, true}) {
      for (bool isX : {false, true}) {
        if (std::optional<PuzzleLine> p = maker.puzzle(irregular, isX)) harvest.walk(*p);
      }
    }
  }
  std::fprintf(stderr, "%zu variant/technique pairs\n", harvest.found());
  return 0;
}
