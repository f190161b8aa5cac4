// The solver's technique names against the id table: a technique renamed on one side only
// would fall back to the forcing-net id without a word.
#include "puzzle/core/technique_ids.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "puzzle/solver/arrow_engine.h"
#include "solution_search.h"
#include "solver_corpus.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

namespace {

using namespace technique_id;

struct NamedId {
  const char *name;
  int id;
};

// ArrowEngine's moves in ladder order, each with the base id of its name.
constexpr NamedId kMoves[] = {
    {"Locked Candidates", pointing},
    {"Naked Pair", nakedPair},
    {"Hidden Pair", hiddenPair},
    {"Naked Triple", nakedTriple},
    {"Hidden Triple", hiddenTriple},
    {"X-Wing", xWing},
    {"Naked Quad", nakedQuad},
    {"Hidden Quad", hiddenQuad},
    {"Swordfish", swordfish},
    {"Jellyfish", jellyfish},
    {"XY-Wing", xyWing},
    {"XYZ-Wing", xyzWing},
    {"W-Wing", wWing},
    {"Empty Rectangle", emptyRectangle},
    {"Finned X-Wing", finnedXWing},
    {"Finned Swordfish", finnedSwordfish},
    {"Finned Jellyfish", finnedJellyfish},
    {"X-Chain", xChain},
    {"XY-Chain", xyChain},
    {"Almost Locked Set", almostLockedSet},
    {"Forcing Net", forcingNet},
    {"Brute Force", bruteForce},
};

// The singles the driver places before any move.
constexpr NamedId kSingles[] = {
    {"Naked Single", nakedSingle},
    {"Hidden Single", hiddenSingleLine},
};

}  // namespace

TEST(TechniqueIds, EveryMoveOfTheSolverHasItsOwnId) {
  const ArrowEngine engine;
  ASSERT_EQ(engine.moves().size(), std::size(kMoves));
  for (size_t i = 0; i < std::size(kMoves); ++i) {
    const std::string name = engine.moves()[i]->name();
    EXPECT_EQ(name, kMoves[i].name) << "move " << i;
    EXPECT_EQ(knownTechniqueId(name), kMoves[i].id) << name;
    EXPECT_EQ(techniqueIdOfName(name), kMoves[i].id) << name;
  }
  for (const NamedId &single : kSingles) {
    EXPECT_EQ(knownTechniqueId(single.name), single.id) << single.name;
  }
  for (const char *unknown : {"Sue de Coq", "x-wing", "Naked Pair ", ""}) {
    EXPECT_EQ(knownTechniqueId(unknown), std::nullopt) << unknown;
    EXPECT_EQ(techniqueIdOfName(unknown), forcingNet) << unknown;
  }
}

// The names the solver writes into its placements and justifications, taken from the
// steps that lead to every state of the solver corpus and from the step made there.
TEST(TechniqueIds, EveryNameTheSolverWritesIsInTheTable) {
  const std::string path =
      std::string(GRIVELLE_SOURCE_DIR) + "/tests/puzzle/solver/solver_corpus.txt";
  const std::vector<CorpusEntry> corpus = CorpusEntry::readFile(path);
  ASSERT_FALSE(corpus.empty()) << path;
  const ArrowEngine engine;
  std::set<std::string> written;
  for (const CorpusEntry &entry : corpus) {
    CandidateGrid grid(entry.puzzle.clues, entry.puzzle.groups, entry.puzzle.isX);
    const std::optional<std::vector<int>> solution = solution_search::first(grid);
    ASSERT_TRUE(solution) << entry.toString();
    grid.setSolution(*solution);
    for (int i = 0; i <= entry.steps; ++i) {
      const std::optional<SolveStep> step = engine.step(grid);
      ASSERT_TRUE(step) << entry.toString();
      if (step->placement) written.insert(step->placement->name);
      for (const Elimination &e : step->eliminations) written.insert(e.justification->name);
    }
  }
  for (const std::string &name : written) {
    EXPECT_TRUE(knownTechniqueId(name)) << "'" << name << "' falls back to the forcing net";
  }
  // The walk met every technique, so none of them went unchecked.
  for (const NamedId &move : kMoves) EXPECT_TRUE(written.count(move.name)) << move.name;
  for (const NamedId &single : kSingles) EXPECT_TRUE(written.count(single.name)) << single.name;
}
