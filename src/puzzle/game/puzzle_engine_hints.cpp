/*
 * Finds hints for the live game, keeps the one on show and works out the earliest wrong move.
 * requestHint classifies the puzzle, keeps the verdict in classification_ for later requests, and
 * computes a hint from the view that hintBoard builds; that view calls back into firstError. The
 * hint on show stays the same until a result goes to showHint, which also marks the game as
 * helped. firstError relies on the move log that the play operations write.
 */
#include <algorithm>

#include "puzzle/hints/hint_engine.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/puzzle_ffi.h"

namespace puzzle {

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
  if (!ffi_) return nullptr;
  if (!classification_) classification_ = ffi_->classify(mapType_, adjType_);
  if (!classification_) return nullptr;
  std::optional<Hint> found = computeHint(hintBoard(), *classification_, !digitAssistant_);
  return found ? std::make_shared<const Hint>(std::move(*found)) : nullptr;
}

HintBoard PuzzleEngine::hintBoard() {
  // The callback captures this, so the board must not outlive the engine.
  return {
      cells_,          adjType_,
      digitAssistant_, committedEliminations_,
      hintCache_,      [this](const std::vector<int> &solution) { return firstError(solution); }};
}

void PuzzleEngine::showHint(std::shared_ptr<const Hint> shown) {
  // Compares pointers, not contents. Null dismisses the hint and leaves hintsUsed_ as it is.
  if (shown == hint_) return;
  if (shown) markHintUsed();
  hint_ = std::move(shown);
  explainStep_.reset();
  notifyListeners();
}

void PuzzleEngine::markHintUsed() {
  if (hintsUsed_) return;
  hintsUsed_ = true;
  notifyListeners();
}

void PuzzleEngine::commitEliminations(const std::vector<int> &codes) {
  for (int code : codes) {
    // Codes already present are skipped, so committing the same hint twice adds nothing; no
    // notification is sent.
    if (std::find(committedEliminations_.begin(), committedEliminations_.end(), code) ==
        committedEliminations_.end()) {
      committedEliminations_.push_back(code);
    }
  }
}

void PuzzleEngine::setExplainStep(std::shared_ptr<const ExplanationStep> step) {
  if (step == explainStep_) return;
  explainStep_ = std::move(step);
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
    const std::optional<CellData> &data = cells_[static_cast<size_t>(cell)];
    if (!data || data->given == 1) continue;
    const int s = solution[static_cast<size_t>(cell)];
    if (!isDigit(s)) continue;
    int rank;
    EarliestMistake mistake;
    if (data->userDigit == 0) {
      // An empty cell counts as wrong only if the solution digit's candidate is gone and the log
      // shows it being erased; a candidate that was never written is no mistake.
      if ((data->candidates >> s) & 1) continue;
      rank = lastPosition(moveLog_, -candidateCode(cell, s));
      if (rank < 0) continue;
      mistake = {cell, s, true};
    } else if (data->userDigit != s) {
      rank = lastPosition(moveLog_, candidateCode(cell, data->userDigit));
      // Gives cell 0 the rank -kCellCount and the last cell -1, all below any log position.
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

}  // namespace puzzle
