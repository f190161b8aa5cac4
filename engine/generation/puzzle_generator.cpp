/*
 * Generates puzzles by taking clues out of a full random grid. A Workshop holds one board with its
 * solution: reduce removes orbits of cells while the solution stays unique, and reshape gives one
 * orbit back and then removes others. generatePuzzle walks with such steps towards a level band
 * and takes a fresh board when the walk fails. harvestPuzzles stays on one board and files the
 * puzzles it meets by difficulty.
 */
#include "generation/puzzle_generator.h"

#include <vector>

#include "generation/difficulty_ladder.h"
#include "generation/group_map_library.h"
#include "generation/puzzle_grader.h"
#include "puzzle/core/puzzle_types.h"
#include "puzzle/core/solution_counter.h"

namespace engine {

using namespace puzzle;

namespace {

// Reshaping steps that a generation tries on one grid before it starts afresh.
constexpr int kClimbSteps = 24;
// Reshaping steps of one harvest after its clues are gone.
constexpr int kHarvestReshapes = 40;
// Harvests remove clues in half-turn pairs, like generated puzzles.
constexpr bool kHarvestSymmetric = true;

using Orbit = std::vector<int>;

// Lists the sets of cells that gain or lose their clues together. With symmetry these are 40 pairs
// such as {0, 80} and the centre {40}, 41 in all; without it, 81 single cells.
std::vector<Orbit> cellOrbits(bool symmetric) {
  std::vector<Orbit> orbits;
  for (int cell = 0; cell < 81; ++cell) {
    if (!symmetric)
      orbits.push_back({cell});
    else if (cell < 40)
      orbits.push_back({cell, 80 - cell});
    else if (cell == 40)
      orbits.push_back({cell});
  }
  return orbits;
}

HouseLayout layoutOf(const BoardHouses::GroupMap &groups, bool isX) {
  std::array<int, 81> map;
  for (int cell = 0; cell < 81; ++cell) map[cell] = groups[cell];
  return *HouseLayout::forBoard(map, isX);
}

// One board and its solution, with the checks that removing clues needs.
class Workshop {
 public:
  Workshop(const BoardHouses::GroupMap &groups, bool isX, const Grid &solution, int64_t checkNodes,
           const std::atomic<bool> *cancel, int attemptBudget)
      : groups_(groups),
        isX_(isX),
        solution_(solution),
        counter_(layoutOf(groups, isX)),
        checkNodes_(checkNodes),
        cancel_(cancel),
        attemptsLeft_(attemptBudget) {}

  bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
  bool spent() const { return attemptsLeft_ <= 0 || cancelled(); }

  // Each call costs one attempt, whatever its outcome. Two solutions are enough to refute
  // uniqueness, and an aborted count is treated as not unique, so reduce keeps the clue when in
  // doubt.
  bool unique(const Grid &clues) {
    --attemptsLeft_;
    CountResult count =
        counter_.count(std::span<const int8_t>(clues), CountLimits{2, checkNodes_, cancel_});
    return !count.aborted && count.solutions == 1;
  }

  GradeResult grade(const Grid &clues, int cap = kTrialLevel) const {
    return PuzzleGrader::shared().grade(clues, groups_, isX_, solution_, cap, cancel_);
  }

  // Takes out the orbits in order while the solution stays unique and, below the trial
  // level, the grade stays within the cap. Calls `filed` for every puzzle reached.
  template <class Filed>
  Grid reduce(Grid clues, const std::vector<Orbit> &order, int cap, Filed &&filed) {
    for (const Orbit &orbit : order) {
      if (spent()) break;
      // The cells of an orbit are filled or open together, so the first one speaks for all of
      // them. This holds because clues start as a full grid and change by whole orbits of the same
      // list.
      if (clues[orbit[0]] == 0) continue;
      Grid next = clues;
      for (int cell : orbit) next[cell] = 0;
      // Taking out more clues cannot remove a second solution, so an orbit refused for that reason
      // need not be tried again later in the pass.
      if (!unique(next)) continue;
      // At the trial level no grade is computed here and `filed` gets an empty one, so a callback
      // that wants the level must grade the puzzle itself.
      if (cap < kTrialLevel) {
        GradeResult g = grade(next, cap);
        if (g.exceeded || g.cancelled) continue;
        filed(next, g);
      } else {
        filed(next, std::optional<GradeResult>());
      }
      clues = next;
    }
    return clues;
  }

  // The puzzle with one taken-out orbit given again.
  Grid restoreOne(const Grid &clues, const std::vector<Orbit> &orbits, RandomSource &rng) const {
    std::vector<const Orbit *> open;
    for (const Orbit &orbit : orbits) {
      if (clues[orbit[0]] == 0) open.push_back(&orbit);
    }
    Grid next = clues;
    if (open.empty()) return next;
    for (int cell : *open[rng.below(static_cast<int>(open.size()))]) next[cell] = solution_[cell];
    return next;
  }

  // A neighbouring puzzle: one taken-out orbit comes back, then others go.
  template <class Filed>
  Grid reshape(const Grid &clues, std::vector<Orbit> orbits, RandomSource &rng, int cap,
               Filed &&filed) {
    std::vector<const Orbit *> open;
    for (const Orbit &orbit : orbits) {
      if (clues[orbit[0]] == 0) open.push_back(&orbit);
    }
    if (open.empty()) return clues;
    Grid next = clues;
    // This is a copy because `open` points into `orbits`, whose elements the shuffle and the erase
    // below move around.
    const Orbit back = *open[rng.below(static_cast<int>(open.size()))];
    for (int cell : back) next[cell] = solution_[cell];
    rng.shuffle(orbits);
    // Without this, reduce could take the returned orbit straight out again and end at the puzzle
    // it started from.
    std::erase(orbits, back);
    return reduce(next, orbits, cap, filed);
  }

 private:
  BoardHouses::GroupMap groups_;
  bool isX_;
  Grid solution_;
  SolutionCounter counter_;
  int64_t checkNodes_;
  const std::atomic<bool> *cancel_;
  int attemptsLeft_;
};

struct Board {
  BoardHouses::GroupMap groups;
  Grid solution;
};

std::optional<Board> randomBoard(int mapType, bool isX, RandomSource &rng,
                                 const std::atomic<bool> *cancel) {
  std::optional<BoardHouses::GroupMap> groups =
      mapType == 0 ? boxGroupMap() : group_map_library::pickLayout(rng, cancel);
  if (!groups) return std::nullopt;
  auto solution = randomSolutionGrid(BoardHouses(*groups, isX), rng, cancel);
  if (!solution) return std::nullopt;
  return Board{*groups, *solution};
}

// The deadline is read here, between steps, and not inside reduce or grade, so a generation ends
// at the first check after it has passed.
bool stopped(const GenerationLimits &limits) {
  return (limits.cancel && limits.cancel->load(std::memory_order_relaxed)) ||
         std::chrono::steady_clock::now() >= limits.deadline;
}

}  // namespace

std::optional<GeneratedPuzzle> generatePuzzle(int mapType, int adjType, int difficulty,
                                              bool symmetric, RandomSource &rng,
                                              const GenerationLimits &limits) {
  // A negative low bound marks a difficulty code without a band.
  const auto [low, high] = levelBand(difficulty);
  if (low < 0 || !isMapTypeCode(mapType) || !isAdjTypeCode(adjType)) return std::nullopt;
  const bool isX = adjType == 1;
  // Grading every removal keeps easy puzzles easy; the rare hard bands grade at the end.
  const int removalCap = high < 13 ? high : kTrialLevel;
  auto ignore = [](const Grid &, const auto &) {};
  while (!stopped(limits)) {
    auto board = randomBoard(mapType, isX, rng, limits.cancel);
    if (!board) continue;
    // A budget of 2^30 attempts is no practical limit, so here the cancel flag is what can cut a
    // reduction short.
    Workshop shop(board->groups, isX, board->solution, limits.checkNodes, limits.cancel, 1 << 30);
    std::vector<Orbit> orbits = cellOrbits(symmetric);
    rng.shuffle(orbits);
    Grid clues = shop.reduce(board->solution, orbits, removalCap, ignore);
    // This grade has no level cap, so it gives the distance to the band even when the puzzle lies
    // above it.
    GradeResult g = shop.grade(clues);
    // Reshaping walks towards the band: a step is taken when it comes no farther away.
    auto distance = [&, low = low, high = high](const GradeResult &r) {
      // For a band of 7 to 9, level 5 is 2 away, level 12 is 3 away and level 8 is 0 away.
      return r.solveLevel < low    ? low - r.solveLevel
             : r.solveLevel > high ? r.solveLevel - high
                                   : 0;
    };
    for (int step = 0; step < kClimbSteps && !stopped(limits) && !g.cancelled; ++step) {
      if (distance(g) == 0) {
        return GeneratedPuzzle{clues, board->solution, board->groups, colourGroups(board->groups),
                               g.solveLevel};
      }
      // Too hard: one more clue pair; too easy: a neighbouring minimal puzzle.
      Grid next = g.solveLevel > high ? shop.restoreOne(clues, orbits, rng)
                                      : shop.reshape(clues, orbits, rng, removalCap, ignore);
      GradeResult ng = shop.grade(next);
      // Steps of equal distance are taken too, so the walk can drift among puzzles of one level
      // instead of staying on the same one. A cancelled grade has no reliable level and is
      // dropped.
      if (!ng.cancelled && distance(ng) <= distance(g)) clues = next, g = ng;
    }
  }
  return std::nullopt;
}

// Bit d is set when difficulty d has a puzzle: difficulties 0 and 3 give 9, and all ten give
// 0x3FF, the value at which harvesting stops.
int Harvest::mask() const {
  int bits = 0;
  for (int d = 0; d < 10; ++d) {
    if (clues[d]) bits |= 1 << d;
  }
  return bits;
}

std::optional<Harvest> harvestPuzzles(int mapType, int adjType, int64_t checkNodes,
                                      int removalAttempts, uint32_t seed,
                                      const std::atomic<bool> *cancel) {
  if (!isMapTypeCode(mapType) || !isAdjTypeCode(adjType)) return std::nullopt;
  const bool isX = adjType == 1;
  // The board kind goes into the low bits and the seed eight bits higher, so one seed gives
  // different streams for different boards. Seed 1 with map type 1 and adjacency 0 mixes in 0x102.
  RandomSource rng(0x5EED0000ull ^ (uint64_t(seed) << 8) ^ uint64_t(mapType * 2 + adjType));
  auto board = randomBoard(mapType, isX, rng, cancel);
  if (!board) return std::nullopt;
  Harvest harvest;
  harvest.solution = board->solution;
  harvest.groups = board->groups;
  harvest.colours = colourGroups(board->groups);
  // A node bound of 0 would mean no bound at all, so the smallest value passed on is 1.
  Workshop shop(board->groups, isX, board->solution, checkNodes > 0 ? checkNodes : 1, cancel,
                removalAttempts);
  // While clues go, the latest puzzle of each difficulty wins.
  auto file = [&](const Grid &clues, const std::optional<GradeResult> &) {
    GradeResult g = shop.grade(clues);
    if (!g.cancelled) harvest.clues[difficultyOfLevel(g.solveLevel)] = clues;
  };
  std::vector<Orbit> orbits = cellOrbits(kHarvestSymmetric);
  rng.shuffle(orbits);
  Grid clues = shop.reduce(board->solution, orbits, kTrialLevel, file);
  // Then reshaping climbs towards harder puzzles and fills difficulties still missing.
  GradeResult current = shop.grade(clues);
  auto ignore = [](const Grid &, const auto &) {};
  for (int step = 0;
       step < kHarvestReshapes && !shop.spent() && !current.cancelled && harvest.mask() != 0x3FF;
       ++step) {
    Grid next = shop.reshape(clues, orbits, rng, kTrialLevel, ignore);
    GradeResult g = shop.grade(next);
    if (g.cancelled) break;
    auto &slot = harvest.clues[difficultyOfLevel(g.solveLevel)];
    if (!slot) slot = next;
    // The walk moves on only to puzzles at least as hard as the current one. An easier puzzle can
    // still fill an empty slot above, but the next step starts from the harder one.
    if (g.solveLevel >= current.solveLevel) clues = next, current = g;
  }
  // A cancelled harvest is dropped whole, since its contents would depend on when the flag was set
  // and not on the seed alone.
  if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
  return harvest;
}

}  // namespace engine
