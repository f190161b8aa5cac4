/*
 * Keeps the derived parts of an instance in step with its cells. refreshLayout turns the groups
 * and the X setting into a house layout, and settleSolution then tests the stored solution against
 * it or has recomputeSolution count solutions from the clues. The layout must therefore be
 * refreshed before the solution is settled. sees and freeCandidates read the cells directly and
 * need no layout.
 */
#include "engine_instance.h"

#include <algorithm>

#include "generation/board_houses.h"
#include "generation/group_colouring.h"
#include "puzzle/core/board_geometry.h"

SudokuEngine::SudokuEngine() {
  const std::vector<int> boxes = puzzle::squareGroupMap();
  for (int i = 0; i < 81; ++i) cells[i].group = static_cast<uint32_t>(boxes[i]);
  // The groups must be filled in first, because both the colours and the layout are derived from
  // them.
  colors = engine::groupColours(engine::groupMap(*this));
  engine::refreshLayout(*this);
}

namespace engine {

using namespace puzzle;

namespace {

// Guesses allowed when a solution is worked out on restore, so that a foreign state with
// pathological clues cannot stall the caller; beyond it the puzzle counts as unsolved.
constexpr int64_t kRepairNodeBudget = 100000;

}  // namespace

// A group number above 8 becomes -1, which keeps it from passing as a real group.
std::array<int, 81> groupMap(const SudokuEngine &e) {
  std::array<int, 81> groups{};
  for (int i = 0; i < 81; ++i)
    groups[i] = e.cells[i].group <= 8 ? static_cast<int>(e.cells[i].group) : -1;
  return groups;
}

std::array<int, 81> clueDigits(const SudokuEngine &e) {
  std::array<int, 81> clues{};
  for (int i = 0; i < 81; ++i) {
    if (e.cells[i].isGiven())
      clues[i] = e.cells[i].clue <= 9 ? static_cast<int>(e.cells[i].clue) : -1;
  }
  return clues;
}

void refreshLayout(SudokuEngine &e) {
  const std::array<int, 81> groups = groupMap(e);
  e.layout = HouseLayout::forBoard(groups, e.isX());
  // The flag described a search on the previous layout and says nothing about the new one.
  e.noUniqueSolution = false;
}

bool solutionFits(const SudokuEngine &e) {
  if (!e.layout) return false;
  std::array<int, 81> digits{};
  for (int i = 0; i < 81; ++i) {
    const EngineCell &cell = e.cells[i];
    digits[i] = cell.solution;
    if (cell.isGiven() && cell.clue != static_cast<uint32_t>(cell.solution)) return false;
  }
  return isCompleteSolution(*e.layout, digits);
}

void recomputeSolution(SudokuEngine &e) {
  // Clearing first means that each early return below leaves the board without a solution and with
  // the flag set.
  for (EngineCell &cell : e.cells) cell.solution = 0;
  e.noUniqueSolution = true;
  if (!e.layout) return;
  const std::array<int, 81> clues = clueDigits(e);
  CountLimits limits;
  limits.maxNodes = kRepairNodeBudget;
  const CountResult result = SolutionCounter(*e.layout).count(clues, limits);
  // An aborted count proves nothing even if it found one solution, since a second may lie in the
  // part not searched.
  if (result.solutions != 1 || result.aborted) return;
  for (int i = 0; i < 81; ++i) e.cells[i].solution = result.first[i];
  e.noUniqueSolution = false;
}

// A failed search is not repeated while the flag is set and all solution digits are 0. Any
// leftover digit that does not fit triggers a new count.
void settleSolution(SudokuEngine &e) {
  if (solutionFits(e)) {
    e.noUniqueSolution = false;
  } else if (!e.noUniqueSolution ||
             !std::all_of(e.cells.begin(), e.cells.end(),
                          [](const EngineCell &c) { return c.solution == 0; })) {
    recomputeSolution(e);
  }
}

bool sees(const SudokuEngine &e, int a, int b) {
  if (a == b) return false;
  if (a / 9 == b / 9 || a % 9 == b % 9 || e.cells[a].group == e.cells[b].group) return true;
  if (!e.isX()) return false;
  return (onMainDiagonal(a) && onMainDiagonal(b)) || (onAntiDiagonal(a) && onAntiDiagonal(b));
}

std::array<int32_t, 9> groupColours(const std::array<int, 81> &groups) {
  std::array<int32_t, 9> colours = {0, 1, 2, 3, 0, 1, 2, 3, 0};
  if (!hasNineGroupsOfNine(groups.data())) return colours;
  const GroupColours found = colourGroups(toGroupMap(groups.data()));
  std::copy(found.begin(), found.end(), colours.begin());
  return colours;
}

uint32_t freeCandidates(const SudokuEngine &e, int cell) {
  uint32_t mask = 0x3FE;
  for (int other = 0; other < 81; ++other) {
    // The cell's own digit does not matter, since sees is false for a cell and itself. Peers
    // holding 1 and 9 reduce 0x3FE to 0x1FC.
    if (const int digit = e.cells[other].value(); digit && sees(e, cell, other))
      mask &= ~(1u << digit);
  }
  return mask;
}

}  // namespace engine
