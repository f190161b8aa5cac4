// Auto-answer: filling cells whose candidates have narrowed to a single digit.
#include <bit>

#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/puzzle_ffi.h"

bool PuzzleEngine::canAutoAnswer(int cell) const {
  if (cell < 0 || cell >= kCellCount) return false;
  const std::optional<CellData> &c = cells[static_cast<size_t>(cell)];
  return c && c->given != 1 && c->userDigit == 0 && c->smallMode && !_isHeld(cell, *c) &&
         c->candidates > 0 && std::popcount(static_cast<unsigned>(c->candidates)) == 1;
}

bool PuzzleEngine::_autoAnswerCell(int cell) {
  if (!ffi || !canAutoAnswer(cell)) return false;
  const int digit = _singleDigit(cells[static_cast<size_t>(cell)]->candidates);
  if (digit == 0) return false;
  heldSingles.erase(cell);
  ffi->toggleSmallMode(cell);
  _placeSingle(cell, digit);
  return true;
}

std::vector<int> PuzzleEngine::_autoAnswerPasses() {
  std::vector<int> filled;
  bool again = true;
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
  if (!ffi) return;
  _autoAnswerPasses();
  _checkWin();
}

void PuzzleEngine::_autoStep() {
  if (autoAnswerMode == AutoAnswerMode::auto_ && !animateAutoAnswer) _autoAnswerAllSilent();
}

std::vector<int> PuzzleEngine::collectAutoAnswerOffsets() {
  if (!ffi) return {};
  const std::vector<uint8_t> bytes = ffi->snapshotBytes();
  const auto savedCells = cells;
  const int savedSelection = selectedCell;
  std::vector<int> filled = _autoAnswerPasses();
  ffi->restoreBytes(bytes);
  cells = savedCells;
  selectedCell = savedSelection;
  return filled;
}

bool PuzzleEngine::autoAnswerOneDeferred(int cell) {
  if (!ffi || !canAutoAnswer(cell)) return false;
  const int digit = _singleDigit(cells[static_cast<size_t>(cell)]->candidates);
  if (digit == 0) return false;
  ffi->toggleSmallMode(cell);
  ffi->setUserAnswer(cell, digit, 0, digitAssistant);
  _refreshCell(cell);
  if (_isMaxed(digit)) selectedCell = -1;
  notifyListeners();
  return true;
}

void PuzzleEngine::propagateCell(int cell) {
  if (!ffi || cell < 0 || cell >= kCellCount) return;
  if (digitAssistant) _rebuildNeighbors(cell);
  _checkWin();
  notifyListeners();
}
