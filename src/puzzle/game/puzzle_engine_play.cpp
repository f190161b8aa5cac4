// Undo and redo, and the operations the game screen calls while the player plays.
#include <algorithm>

#include "models/puzzle_state.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/puzzle_ffi.h"

namespace {

bool validCell(int cell) { return cell >= 0 && cell < kCellCount; }

bool hasCandidate(const std::optional<CellData> &data, int digit) {
  return data && (data->candidates >> digit & 1) != 0;
}

}  // namespace

UndoEntry PuzzleEngine::_currentEntry() const {
  return UndoEntry{ffi->snapshotBytes(), selectedCell, marker, digitAssistant, checkAnswer};
}

void PuzzleEngine::_pushUndo() {
  undoList.push_back(_currentEntry());
  redoList.clear();
}

bool PuzzleEngine::undo() { return _swapEntry(undoList, redoList); }

bool PuzzleEngine::redo() { return _swapEntry(redoList, undoList); }

bool PuzzleEngine::_swapEntry(std::vector<UndoEntry> &from, std::vector<UndoEntry> &to) {
  if (from.empty() || !ffi) return false;
  // A short entry would fail inside the engine; refuse it before either list changes.
  if (from.back().bytes.size() < static_cast<size_t>(puzzle_state::kByteSize)) return false;
  UndoEntry entry = std::move(from.back());
  from.pop_back();
  to.push_back(_currentEntry());
  return _applyEntry(entry);
}

bool PuzzleEngine::_applyEntry(const UndoEntry &entry) {
  if (entry.bytes.size() < static_cast<size_t>(puzzle_state::kByteSize)) return false;
  ffi->restoreBytes(entry.bytes);
  committedEliminations.clear();
  selectedCell = entry.selectedCell;
  marker = entry.marker;
  digitAssistant = entry.digitAssistant;
  checkAnswer = entry.checkAnswer;
  _rebuildCache();
  _holdSingles();
  notifyListeners();
  return true;
}

void PuzzleEngine::selectCell(int cell, bool touchAutoAnswer) {
  if (!ffi || cell < -1 || cell >= kCellCount || cell == selectedCell) return;
  _pushUndo();
  selectedCell = cell;
  highlightedDigit = 0;
  if (touchAutoAnswer && cell >= 0 && _autoAnswerCell(cell)) _checkWin();
  notifyListeners();
}

void PuzzleEngine::setUserAnswer(int cell, int digit) {
  if (!ffi || !validCell(cell) || digit < 0 || digit > 9) return;
  const std::optional<CellData> &before = cells[static_cast<size_t>(cell)];
  if (!before || before->given == 1) return;
  _pushUndo();
  ffi->setUserAnswer(cell, digit, before->userDigit, digitAssistant);
  _refreshCell(cell);
  if (digit > 0) moveLog.push_back(cell * 16 + digit);
  if (digitAssistant) _rebuildNeighbors(cell);
  if (digit > 0 && _isMaxed(digit)) selectedCell = -1;
  _checkWin();
  if (checkAnswer) _noteCheckError();
  _autoStep();
  notifyListeners();
}

void PuzzleEngine::toggleSmallMode(int cell) {
  if (!ffi || !validCell(cell)) return;
  const std::optional<CellData> before = cells[static_cast<size_t>(cell)];
  if (before && before->given == 1) return;
  _pushUndo();
  const bool showedCandidates = before && before->smallMode;
  ffi->toggleSmallMode(cell);
  _refreshCell(cell);
  // Leaving candidate display on a single places it, without a move-log entry.
  const int single = _singleDigit(cells[static_cast<size_t>(cell)]->candidates);
  if (showedCandidates && single > 0) {
    _placeSingle(cell, single);
    _checkWin();
  }
  _autoStep();
  notifyListeners();
}

void PuzzleEngine::_placeSingle(int cell, int digit) {
  ffi->setUserAnswer(cell, digit, 0, digitAssistant);
  _refreshCell(cell);
  if (digitAssistant) _rebuildNeighbors(cell);
  if (_isMaxed(digit)) selectedCell = -1;
}

void PuzzleEngine::toggleElimBit(int cell, int digit) {
  if (!ffi || !validCell(cell) || digit < 1 || digit > 9) return;
  _pushUndo();
  const bool wasCandidate = hasCandidate(cells[static_cast<size_t>(cell)], digit);
  ffi->toggleElimBit(cell, digit);
  _refreshCell(cell);
  const std::optional<CellData> &after = cells[static_cast<size_t>(cell)];
  if (wasCandidate && !hasCandidate(after, digit)) moveLog.push_back(-(cell * 16 + digit));
  // A candidate the player writes back never becomes an answer by itself.
  if (wasCandidate) {
    heldSingles.erase(cell);
  } else {
    heldSingles[cell] = after->candidates;
  }
  _autoStep();
  notifyListeners();
}

void PuzzleEngine::setCheckAnswer(bool on) {
  if (on == checkAnswer) return;
  checkAnswer = on;
  if (on) _noteCheckError();
  notifyListeners();
}

void PuzzleEngine::toggleDigitAssistant() {
  if (!ffi) return;
  _pushUndo();
  if (digitAssistant) {
    digitAssistant = false;
    ffi->digitAssistantHide();
    _rebuildCache();
  } else {
    const bool anyCandidates = std::any_of(cells.begin(), cells.end(), [](const auto &c) {
      return c && c->given != 1 && c->userDigit == 0 && c->candidates != 0;
    });
    digitAssistant = true;
    if (anyCandidates) {
      ffi->digitAssistantUpdate();
    } else {
      ffi->digitAssistantAll();
      heldSingles.clear();
    }
    _rebuildCache();
    _autoStep();
  }
  notifyListeners();
}

void PuzzleEngine::resetElimination() {
  if (!ffi) return;
  _pushUndo();
  digitAssistant = true;
  ffi->digitAssistantAll();
  heldSingles.clear();
  _rebuildCache();
  _autoStep();
  notifyListeners();
}

void PuzzleEngine::restart() {
  if (!ffi) return;
  _pushUndo();
  committedEliminations.clear();
  ffi->restart();
  selectedCell = -1;
  solved = false;
  _rebuildCache();
  _holdSingles();
  notifyListeners();
}

void PuzzleEngine::setHighlightedDigit(int digit) {
  highlightedDigit = highlightedDigit == digit ? 0 : digit;
  selectedCell = -1;
  notifyListeners();
}

void PuzzleEngine::tickSecond() {
  ++elapsedSeconds;
  notifyListeners();
}

std::array<bool, 10> PuzzleEngine::maxedDigits() const {
  std::array<bool, 10> maxed{};
  if (!ffi) return maxed;
  const auto reported = ffi->maxedDigits();
  for (size_t d = 0; d < maxed.size() && d < reported.size(); ++d) maxed[d] = reported[d];
  return maxed;
}

bool PuzzleEngine::_isMaxed(int digit) const {
  return maxedDigits()[static_cast<size_t>(digit)];
}

bool PuzzleEngine::areNeighbors(int a, int b) const { return ffi && ffi->areNeighbors(a, b); }

void PuzzleEngine::_rebuildNeighbors(int cell) {
  const std::optional<CellData> changed = cells[static_cast<size_t>(cell)];
  if (!changed) return;
  const bool x = adjType == SudokuAdjType::xSudoku;
  const bool onMain = x && changed->row == changed->col;
  const bool onAnti = x && changed->row + changed->col == 8;
  for (int i = 0; i < kCellCount; ++i) {
    const std::optional<CellData> &c = cells[static_cast<size_t>(i)];
    if (!c) continue;
    const bool peer = c->row == changed->row || c->col == changed->col || c->group == changed->group ||
                      (onMain && c->row == c->col) || (onAnti && c->row + c->col == 8);
    if (peer) _refreshCell(i);
  }
  _refreshCell(cell);
}

void PuzzleEngine::_checkWin() {
  if (solved || !ffi) return;
  if (ffi->getState() == SudokuPuzzleState::correct) solved = true;
}

void PuzzleEngine::_noteCheckError() {
  if (hadCheckError) return;
  hadCheckError = std::any_of(cells.begin(), cells.end(), [](const auto &c) {
    return c && c->given != 1 && c->userDigit != 0 && c->userDigit != c->solution;
  });
}
