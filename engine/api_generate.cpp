// Generation, harvest and building from clues.
#include <chrono>
#include <optional>

#include "engine_instance.h"
#include "generation/puzzle_builder.h"
#include "generation/puzzle_generator.h"
#include "puzzle_loading.h"

using namespace puzzle;
using namespace engine;

namespace {

// A generation gives up after this long even when nobody cancels it.
constexpr auto kGenerationTimeCap = std::chrono::seconds(120);

// The last harvest of the calling thread; the four read-outs copy from it.
thread_local std::optional<Harvest> lastHarvest;

// Mixing in the address gives two instances different seeds even when the clock reads the same for
// both.
uint64_t freshSeed(const SudokuEngine *h) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<uint64_t>(now) ^ reinterpret_cast<uintptr_t>(h);
}

// A cancel made before a search reaches the engine still stops it; the flag is cleared
// only when the call is over, so the instance can search again.
class CancelClearedOnReturn {
 public:
  explicit CancelClearedOnReturn(SudokuEngine &h) : h_(h) {}
  // Runs on each way out of the call, so failed and cancelled searches clear the flag too.
  ~CancelClearedOnReturn() { h_.cancelRequested.store(false); }
  // A copy would clear the flag when it ended, perhaps while the search still runs.
  CancelClearedOnReturn(const CancelClearedOnReturn &) = delete;
  CancelClearedOnReturn &operator=(const CancelClearedOnReturn &) = delete;

 private:
  SudokuEngine &h_;
};

CheckedPuzzle toChecked(const Grid &clues, const Grid &solution,
                        const BoardHouses::GroupMap &groups, const GroupColours &colours) {
  return CheckedPuzzle{clues, solution, groups, colours};
}

}  // namespace

extern "C" {

int32_t sudoku_generate(SudokuEngine *h, int32_t mapType, int32_t adjType, int32_t difficulty,
                        int32_t symmetric) {
  if (!h) return 0;
  // Stands outside the guarded call so that the flag is cleared only after all the work in it,
  // loading included. It needs a real instance, hence the null check before it.
  const CancelClearedOnReturn clear(*h);
  return engine::guarded<int32_t>(0, [&]() -> int32_t {
    RandomSource rng(freshSeed(h));
    GenerationLimits limits;
    // The search gets the flag's address, not its value, so it can notice a cancel made while it
    // runs.
    limits.cancel = &h->cancelRequested;
    limits.deadline = std::chrono::steady_clock::now() + kGenerationTimeCap;
    auto puzzle = generatePuzzle(mapType, adjType, difficulty, symmetric == 1, rng, limits);
    // A cancel that comes just as the puzzle is finished still wins: the puzzle is dropped before
    // anything is loaded into the instance.
    if (!puzzle || h->cancelled()) return 0;
    engine::loadPuzzle(*h,
                       toChecked(puzzle->clues, puzzle->solution, puzzle->groups, puzzle->colours),
                       mapType, adjType, difficulty);
    return 1;
  });
}

int32_t sudoku_generate_harvest(SudokuEngine *h, int32_t mapType, int32_t adjType,
                                int32_t nodeBudget, int32_t removalAttempts, uint32_t seed) {
  // Cleared before anything can fail, so the read-outs never show an older harvest after a failed
  // call.
  lastHarvest.reset();
  if (!h) return 0;
  const CancelClearedOnReturn clear(*h);
  return engine::guarded<int32_t>(0, [&]() -> int32_t {
    // The instance lends only its cancel flag; the harvest is not loaded into it. It must be read
    // out on this same thread, before the next harvest here replaces it.
    lastHarvest =
        harvestPuzzles(mapType, adjType, nodeBudget, removalAttempts, seed, &h->cancelRequested);
    return lastHarvest ? lastHarvest->mask() : 0;
  });
}

// Without a harvest on this thread the caller's array is left untouched, with no sign of it in a
// return value.
void sudoku_harvest_solution(int32_t *out81) {
  if (!out81 || !lastHarvest) return;
  for (int cell = 0; cell < 81; ++cell) out81[cell] = lastHarvest->solution[cell];
}

void sudoku_harvest_groupmap(int32_t *out81) {
  if (!out81 || !lastHarvest) return;
  for (int cell = 0; cell < 81; ++cell) out81[cell] = lastHarvest->groups[cell];
}

void sudoku_harvest_colormap(int32_t *out9) {
  if (!out9 || !lastHarvest) return;
  for (int g = 0; g < 9; ++g) out9[g] = lastHarvest->colours[g];
}

// Returns the number of clues, or -1 when the difficulty is outside 0 to 9 or the harvest holds no
// puzzle for it; the array is then not written.
int32_t sudoku_harvest_clues(int32_t difficulty, int32_t *out81) {
  if (!out81 || !lastHarvest || difficulty < 0 || difficulty > 9) return -1;
  const auto &clues = lastHarvest->clues[difficulty];
  if (!clues) return -1;
  int32_t count = 0;
  for (int cell = 0; cell < 81; ++cell) {
    out81[cell] = (*clues)[cell];
    count += (*clues)[cell] != 0;
  }
  return count;
}

// The puzzle is loaded only once checkPuzzle has accepted it; a refusal returns 0 before the load.
// The difficulty is not part of that check and is passed on as the caller gave it.
int32_t sudoku_build_from_clues(SudokuEngine *h, int32_t mapType, int32_t adjType,
                                int32_t difficulty, const int32_t *clues81,
                                const int32_t *solution81, const int32_t *groups81,
                                const int32_t *colors9) {
  return engine::guarded<int32_t>(0, [&]() -> int32_t {
    if (!h) return 0;
    auto puzzle = checkPuzzle(mapType, adjType, clues81, solution81, groups81, colors9);
    if (!puzzle) return 0;
    engine::loadPuzzle(*h, *puzzle, mapType, adjType, difficulty);
    return 1;
  });
}

}  // extern "C"
