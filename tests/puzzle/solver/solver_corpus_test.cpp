// The corpus: real states, reached by the driver, in which each technique gives the hint;
// and the property that no technique ever clears a solution digit.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "puzzle/solver/arrow_engine.h"
#include "puzzle_maker.h"
#include "solution_search.h"
#include "solver_corpus.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

namespace {

std::string corpusPath() {
  return std::string(GRIVELLE_SOURCE_DIR) + "/tests/puzzle/solver/solver_corpus.txt";
}

// These strings are the keys of the coverage test's map and must match its variant literals letter
// for letter.
std::string variantOf(const PuzzleLine &p) {
  return std::string(p.irregular ? "irregular" : "square") + (p.isX ? " x" : "");
}

// The grid changes as steps are applied, while the solution stays fixed for comparison.
struct Start {
  CandidateGrid grid;
  std::vector<int> solution;
};

// A puzzle without a solution is reported but still returns, with 81 zeros as its solution,
// because ASSERT cannot be used in a function that returns a value. No digit equals 0, so the
// soundness checks would then pass and this expectation is what fails.
Start startOf(const PuzzleLine &p) {
  CandidateGrid grid(p.clues, p.groups, p.isX);
  std::optional<std::vector<int>> solution = solution_search::first(grid);
  EXPECT_TRUE(solution.has_value()) << formatPuzzleLine(p);
  if (solution) grid.setSolution(*solution);
  return {grid, solution.value_or(std::vector<int>(81, 0))};
}

// Checks every move on the state: none may clear a digit of the solution.
void expectSound(const ArrowEngine &engine, const CandidateGrid &grid,
                 const std::vector<int> &solution, const std::string &where) {
  // Runs each move of the engine on the same unchanged state, not just the one the driver would
  // choose, so a wrong technique shows even where an earlier one would hide it.
  for (const auto &move : engine.moves()) {
    move->find(grid, [&](const Elimination &e) {
      EXPECT_NE(e.digit, solution[e.cell])
          << move->name() << " " << e.toString() << " in " << where;
      EXPECT_EQ(e.justification->name, move->name());
      // True for a sound elimination, false for one that would clear a solution digit.
      return e.digit != solution[e.cell];
    });
  }
}

}  // namespace

TEST(SolverCorpusTest, DriverReachesEachRecordedTechnique) {
  const std::vector<CorpusEntry> corpus = CorpusEntry::readFile(corpusPath());
  ASSERT_FALSE(corpus.empty());
  const ArrowEngine engine;
  for (const CorpusEntry &entry : corpus) {
    Start start = startOf(entry.puzzle);
    // The state is replayed from the clues, so a change to a technique or to the order of
    // techniques can make the same number of steps end elsewhere. A failed step ends the test,
    // since the hint would belong to another state.
    for (int i = 0; i < entry.steps; ++i) ASSERT_TRUE(engine.step(start.grid)) << entry.toString();
    const std::optional<ArrowHint> hint = engine.hintStep(start.grid);
    ASSERT_TRUE(hint) << entry.toString();
    EXPECT_EQ(corpusTechnique(*hint), entry.technique) << entry.toString();
    for (const Elimination &e : hint->eliminations) EXPECT_NE(e.digit, start.solution[e.cell]);
  }
}

// Reads only the corpus file; the test above confirms that the engine gives each recorded
// technique.
TEST(SolverCorpusTest, EveryTechniqueIsCoveredOnEachVariantWhereItOccurs) {
  std::map<std::string, std::set<std::string>> byVariant;
  for (const CorpusEntry &entry : CorpusEntry::readFile(corpusPath())) {
    byVariant[variantOf(entry.puzzle)].insert(entry.technique);
  }
  const std::vector<std::string> everywhere = {"Locked Candidates", "Naked Pair",
                                               "Naked Triple",      "Hidden Pair",
                                               "Hidden Triple",     "X-Wing",
                                               "Swordfish",         "XY-Wing",
                                               "XYZ-Wing",          "W-Wing",
                                               "Empty Rectangle",   "Finned X-Wing",
                                               "Finned Swordfish",  "Finned Jellyfish",
                                               "X-Chain",           "X-Chain (2-String Kite)",
                                               "XY-Chain",          "Almost Locked Set",
                                               "Forcing Net",       "Brute Force"};
  // A variant missing from the file gets an empty set from operator[], so it fails once for each
  // technique.
  for (const char *variant : {"square", "square x", "irregular", "irregular x"}) {
    for (const std::string &t : everywhere)
      EXPECT_TRUE(byVariant[variant].count(t)) << variant << ": " << t;
  }
  for (const char *t : {"Jellyfish", "Naked Quad", "Hidden Quad"}) {
    EXPECT_TRUE(byVariant["square"].count(t)) << t;
  }
  // On plain square boards the techniques tried before the X-Chain (finned X-Wing, empty
  // rectangle) took every skyscraper and turbot fish met; X and irregular boards keep some.
  for (const char *t : {"X-Chain (Skyscraper)", "X-Chain (Turbot Fish)"}) {
    EXPECT_TRUE(byVariant["square x"].count(t)) << t;
    EXPECT_TRUE(byVariant["irregular"].count(t)) << t;
  }
}

// One run per variant: the corpus puzzles and a few generated ones, walked to the end.
class SolverPropertyTest : public testing::TestWithParam<std::pair<bool, bool>> {};

TEST_P(SolverPropertyTest, StepsSolvePuzzlesSoundlyToTheirSolution) {
  const auto [irregular, isX] = GetParam();
  std::vector<PuzzleLine> puzzles;
  std::set<std::string> seen;
  for (const CorpusEntry &entry : CorpusEntry::readFile(corpusPath())) {
    const PuzzleLine &p = entry.puzzle;
    // Entries that share a puzzle count once, as each puzzle is walked from its start anyway.
    if (p.irregular == irregular && p.isX == isX && seen.insert(formatPuzzleLine(p)).second) {
      puzzles.push_back(p);
    }
  }
  // Each variant gets its own fixed seed, 20260 to 20263: the irregular X run uses 20260 + 2 + 1.
  PuzzleMaker maker(20260 + 2 * irregular + isX);
  for (int i = 0; i < 8; ++i) {
    if (std::optional<PuzzleLine> p = maker.puzzle(irregular, isX, 24)) puzzles.push_back(*p);
  }
  const ArrowEngine engine;
  int states = 0;
  for (const PuzzleLine &p : puzzles) {
    Start start = startOf(p);
    // With a second solution, a valid elimination could contradict the one found first, so
    // uniqueness is settled before the soundness checks.
    ASSERT_EQ(solution_search::count(start.grid), 1) << formatPuzzleLine(p);
    // The cap ends a walk in which steps keep succeeding without filling the grid; the comparison
    // below then fails.
    for (int i = 0; i < 1000 && start.grid.openCount() > 0; ++i) {
      expectSound(engine, start.grid, start.solution, formatPuzzleLine(p));
      ++states;
      ASSERT_TRUE(engine.step(start.grid)) << formatPuzzleLine(p);
    }
    EXPECT_EQ(std::vector<int>(start.grid.values().begin(), start.grid.values().end()),
              start.solution)
        << formatPuzzleLine(p);
  }
  // Fails a run that checked too few states, for instance because hardly any puzzle matched the
  // variant.
  EXPECT_GE(states, 500);
}

INSTANTIATE_TEST_SUITE_P(Variants, SolverPropertyTest,
                         testing::Values(std::pair{false, false}, std::pair{false, true},
                                         std::pair{true, false}, std::pair{true, true}));

TEST(SolverCorpusTest, StepsSolveClassicPuzzles) {
  const std::string path = std::string(GRIVELLE_SHARED_DATA_DIR) + "/puzzles/classic_top1465.txt";
  std::vector<PuzzleLine> puzzles = readPuzzleFile(path);
  if (puzzles.empty()) GTEST_SKIP() << "no puzzle set at " << path;
  // The min keeps resize from padding a short list with default puzzles.
  puzzles.resize(std::min<size_t>(puzzles.size(), 300));
  const ArrowEngine engine;
  for (const PuzzleLine &p : puzzles) {
    Start start = startOf(p);
    // Ends when the grid is full or no step is found; the comparison below tells the two apart.
    while (start.grid.openCount() > 0 && engine.step(start.grid)) {
    }
    EXPECT_EQ(std::vector<int>(start.grid.values().begin(), start.grid.values().end()),
              start.solution)
        << formatPuzzleLine(p);
  }
}
