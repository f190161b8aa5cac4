// Auto-answer: filling cells whose candidates have narrowed to a single digit.
#include <bit>

#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/puzzle_ffi.h"

namespace puzzle {

// A single that was already there at loading is held back by _isHeld() as long as the cell's
// candidates stay the same.
bool PuzzleEngine::canAutoAnswer(int cell) const {
  if (cell < 0 || cell >= kCellCount) return false;
  const std::optional<CellData> &c = cells_[static_cast<size_t>(cell)];
  return c && c->given != 1 && c->userDigit == 0 && c->smallMode && !_isHeld(cell, *c) &&
         c->candidates > 0 && std::popcount(static_cast<unsigned>(c->candidates)) == 1;
}

bool PuzzleEngine::_autoAnswerCell(int cell) {
  if (!ffi_ || !canAutoAnswer(cell)) return false;
  // The bit count above accepts any one bit, but _singleDigit() only bits 1 to 9: a mask of 1
  // gives 0 and stops here.
  const int digit = _singleDigit(cells_[static_cast<size_t>(cell)]->candidates);
  if (digit == 0) return false;
  heldSingles_.erase(cell);
  ffi_->toggleSmallMode(cell);
  _placeSingle(cell, digit);
  return true;
}

std::vector<int> PuzzleEngine::_autoAnswerPasses() {
  std::vector<int> filled;
  bool again = true;
  // Sweeps repeat until one fills nothing, so a cell that narrows after the sweep has passed it is
  // still found.
  while (again) {
    again = false;
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (!_autoAnswerCell(cell)) continue;
      filled.push_back(cell);
      again = true;
    }
  }
  return filled;
}

void PuzzleEngine::_autoAnswerAllSilent() {
  if (!ffi_) return;
  _autoAnswerPasses();
  _checkWin();
}

void PuzzleEngine::_autoStep() {
  if (autoAnswerMode_ == AutoAnswerMode::auto_ && !animateAutoAnswer_) _autoAnswerAllSilent();
}

std::vector<int> PuzzleEngine::collectAutoAnswerOffsets() {
  if (!ffi_) return {};
  const std::vector<uint8_t> bytes = ffi_->snapshotBytes();
  // The passes below really place digits, so the instance, the cell cache and the selection are
  // saved first and put back; the caller gets the cells in filling order.
  const auto savedCells = cells_;
  const int savedSelection = selectedCell_;
  std::vector<int> filled = _autoAnswerPasses();
  ffi_->restoreBytes(bytes);
  cells_ = savedCells;
  selectedCell_ = savedSelection;
  return filled;
}

// Refreshes only this cell's cache entry. The neighbour rebuild and the win check are left to
// propagateCell().
bool PuzzleEngine::autoAnswerOneDeferred(int cell) {
  if (!ffi_ || !canAutoAnswer(cell)) return false;
  const int digit = _singleDigit(cells_[static_cast<size_t>(cell)]->candidates);
  if (digit == 0) return false;
  ffi_->toggleSmallMode(cell);
  ffi_->setUserAnswer(cell, digit, 0, digitAssistant_);
  _refreshCell(cell);
  if (_isMaxed(digit)) selectedCell_ = -1;
  notifyListeners();
  return true;
}

void PuzzleEngine::propagateCell(int cell) {
  if (!ffi_ || cell < 0 || cell >= kCellCount) return;
  if (digitAssistant_) _rebuildNeighbors(cell);
  _checkWin();
  notifyListeners();
}

}  // namespace puzzle
