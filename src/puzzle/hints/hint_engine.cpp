/*
 * Answers a hint request for the live game: the player's earliest mistake comes first, and only
 * without one is the board rebuilt as a candidate grid and searched for a logical step. Outside
 * placement mode the grid's signature is looked up in the game's cache. A miss runs the solver,
 * stores the rendered hint, then walks ahead on a copy and stores hints for the states that
 * follow. Cells, eliminations and cache are borrowed by reference through HintBoard, so they must
 * outlive the call.
 */
#include "puzzle/hints/hint_engine.h"

#include "puzzle/hints/hint_render.h"

namespace puzzle {

namespace {

bool isDigit(int d) { return d >= 1 && d <= 9; }

bool hasOpenCell(const CandidateGrid &grid) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (grid.isOpen(cell)) return true;
  }
  return false;
}

// Candidates the player took out of a shown cell stay out, except the solution digit.
void applyShownCandidates(const GameCells &cells, CandidateGrid &grid) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::optional<CellData> &data = cells[static_cast<size_t>(cell)];
    // Only an empty cell showing small digits counts. A mask of 0 is read as no notes at all, not
    // as every candidate removed.
    if (!data || data->given == 1 || data->userDigit != 0 || !data->smallMode ||
        data->candidates == 0) {
      continue;
    }
    for (int d = 1; d <= 9; ++d) {
      // Bit d stands for digit d: a mask of 0b10100 keeps 2 and 4 and eliminates the rest, apart
      // from the solution digit.
      if ((data->candidates >> d) & 1 || d == data->solution) continue;
      grid.eliminate(cell, d);
    }
  }
}

}  // namespace

HintClock steadyHintClock() {
  return [] {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  };
}

CandidateGrid detail::_buildGrid(const HintBoard &board) {
  std::vector<int> values(kCellCount, 0), groups(kCellCount, 0);
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::optional<CellData> &data = board.cells[static_cast<size_t>(cell)];
    if (!data) continue;
    // A given takes its solution digit, whatever userDigit holds; a result outside 1 to 9 becomes
    // 0, the value of an empty cell.
    const int value = data->given == 1 ? data->solution : data->userDigit;
    values[cell] = isDigit(value) ? value : 0;
    groups[cell] = data->group;
  }
  CandidateGrid grid(values, groups, board.adjType == SudokuAdjType::xSudoku);
  // Cell 5 with digit 3 arrives as 5 * 16 + 3 = 83; a code that decodes outside the board or the
  // digits is skipped.
  for (int code : board.committedEliminations) {
    const auto [cell, digit] = candidateOfCode(code);
    if (cell >= 0 && cell < kCellCount && isDigit(digit)) grid.eliminate(cell, digit);
  }
  if (board.digitAssistant) applyShownCandidates(board.cells, grid);
  return grid;
}

std::u16string detail::_gridSig(const CandidateGrid &grid) {
  std::u16string sig(2 * kCellCount, u'\0');
  for (int cell = 0; cell < kCellCount; ++cell) {
    sig[2 * cell] = static_cast<char16_t>(grid.value(cell));
    sig[2 * cell + 1] = static_cast<char16_t>(grid.mask(cell));
  }
  return sig;
}

void detail::_populateForward(const ArrowEngine &solver, const CandidateGrid &grid,
                              HintCache &cache, const HintClock &clock,
                              std::optional<SolveStep> firstStep) {
  CandidateGrid ahead = grid.clone();
  const int64_t start = clock();
  // Each state's search gives both its hint and the step that leads on from it.
  std::optional<SolveStep> next = std::move(firstStep);
  for (int added = 0; added < kLookAheadEntries;) {
    if (!hasOpenCell(ahead)) return;
    // Time is checked between entries, so a search already under way can run past the budget.
    if (clock() - start > kLookAheadBudgetMs) return;
    if (next) {
      ArrowEngine::apply(ahead, *next);
    } else if (!solver.step(ahead)) {
      return;
    }
    if (!hasOpenCell(ahead)) return;
    std::u16string sig = detail::_gridSig(ahead);
    if (cache.count(sig)) return;
    std::optional<StepPreview> found = solver.preview(ahead);
    if (!found) return;
    cache.emplace(std::move(sig), detail::_renderArrowHint(ahead, found->hint));
    // Kept for the next pass, which applies it instead of searching this state again; solver.step
    // runs only when no step is at hand.
    next = std::move(found->step);
    ++added;
  }
}

std::shared_ptr<const HintTechnique> detail::_arrowHint(const HintBoard &board, bool placementMode,
                                                        const std::vector<int> &solution,
                                                        const HintClock &clock) {
  CandidateGrid grid = detail::_buildGrid(board);
  if (solution.size() == static_cast<size_t>(kCellCount)) grid.setSolution(solution);
  const ArrowEngine solver;
  if (placementMode) {
    std::optional<ArrowHint> found = solver.hintPlacement(grid);
    if (!found) found = solver.hintStep(grid);
    return found ? detail::_renderArrowHint(grid, *found) : nullptr;
  }
  std::u16string sig = detail::_gridSig(grid);
  if (auto hit = board.cache.find(sig); hit != board.cache.end()) return hit->second;
  std::optional<StepPreview> found = solver.preview(grid);
  if (!found) return nullptr;
  std::shared_ptr<const HintTechnique> technique = detail::_renderArrowHint(grid, found->hint);
  // Stored before the look-ahead, so this state is not one of its 24 entries and the walk would
  // stop if it met it again.
  board.cache.emplace(std::move(sig), technique);
  detail::_populateForward(solver, grid, board.cache, clock, std::move(found->step));
  return technique;
}

std::optional<Hint> computeHint(const HintBoard &board, const PuzzleClassification &classification,
                                bool placementMode, const HintClock &clock) {
  if (std::optional<EarliestMistake> mistake =
          board.firstError ? board.firstError(classification.solution) : std::nullopt) {
    // Digit 0 tells a wrong digit from an erased one, which passes on the digit that was lost.
    return Hint::ofMistake({mistake->cell, mistake->erased ? mistake->digit : 0});
  }
  std::shared_ptr<const HintTechnique> technique =
      detail::_arrowHint(board, placementMode, classification.solution, clock);
  if (!technique) return std::nullopt;
  return Hint::ofTechnique(std::move(technique));
}

}  // namespace puzzle
