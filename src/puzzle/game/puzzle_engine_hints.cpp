#include <algorithm>

#include "puzzle/hints/hint_engine.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/puzzle_ffi.h"

namespace {

bool isDigit(int d) { return d >= 1 && d <= 9; }

// Position of the last log entry equal to code, or -1.
int lastPosition(const std::vector<int> &log, int code) {
  for (int i = static_cast<int>(log.size()) - 1; i >= 0; --i) {
    if (log[static_cast<size_t>(i)] == code) return i;
  }
  return -1;
}

}  // namespace

std::shared_ptr<const Hint> PuzzleEngine::requestHint() {
  if (!ffi) return nullptr;
  if (!classification) classification = ffi->classify(mapType, adjType);
  if (!classification) return nullptr;
  std::optional<Hint> found = computeHint(hintBoard(), *classification, !digitAssistant);
  return found ? std::make_shared<const Hint>(std::move(*found)) : nullptr;
}

HintBoard PuzzleEngine::hintBoard() {
  return {cells, adjType, digitAssistant, committedEliminations, hintCache,
          [this](const std::vector<int> &solution) { return firstError(solution); }};
}

void PuzzleEngine::showHint(std::shared_ptr<const Hint> shown) {
  if (shown == hint) return;
  if (shown) markHintUsed();
  hint = std::move(shown);
  explainStep.reset();
  notifyListeners();
}

void PuzzleEngine::markHintUsed() {
  if (hintsUsed) return;
  hintsUsed = true;
  notifyListeners();
}

void PuzzleEngine::commitEliminations(const std::vector<int> &codes) {
  for (int code : codes) {
    if (std::find(committedEliminations.begin(), committedEliminations.end(), code) ==
        committedEliminations.end()) {
      committedEliminations.push_back(code);
    }
  }
}

void PuzzleEngine::setExplainStep(std::shared_ptr<const ExplanationStep> step) {
  if (step == explainStep) return;
  explainStep = std::move(step);
  notifyListeners();
}

// Wrong digits the log does not explain rank first (below zero, by cell), then logged
// mistakes by the position of their last log entry. Cells without a solution digit 1..9
// are never wrong, so a verdict without a solution names no mistake.
std::optional<EarliestMistake> PuzzleEngine::firstError(const std::vector<int> &solution) const {
  if (solution.size() != static_cast<size_t>(kCellCount)) return std::nullopt;
  int best = 1 << 30;
  std::optional<EarliestMistake> found;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::optional<CellData> &data = cells[static_cast<size_t>(cell)];
    if (!data || data->given == 1) continue;
    const int s = solution[static_cast<size_t>(cell)];
    if (!isDigit(s)) continue;
    int rank;
    EarliestMistake mistake;
    if (data->userDigit == 0) {
      if ((data->candidates >> s) & 1) continue;
      rank = lastPosition(moveLog, -(16 * cell + s));
      if (rank < 0) continue;
      mistake = {cell, s, true};
    } else if (data->userDigit != s) {
      rank = lastPosition(moveLog, 16 * cell + data->userDigit);
      if (rank < 0) rank = cell - kCellCount;
      mistake = {cell, data->userDigit, false};
    } else {
      continue;
    }
    if (rank < best) {
      best = rank;
      found = mistake;
    }
  }
  return found;
}
