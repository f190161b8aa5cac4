// Undo and redo, and the operations the game screen calls while the player plays.
#include <algorithm>

#include "models/puzzle_state.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/puzzle_ffi.h"

namespace puzzle {

namespace {

bool validCell(int cell) { return cell >= 0 && cell < kCellCount; }

bool hasCandidate(const std::optional<CellData> &data, int digit) {
  // Bit d of the mask stands for digit d: for candidates 40, bits 3 and 5, digit 5 gives 40 >> 5 &
  // 1 = 1 and digit 4 gives 0.
  return data && (data->candidates >> digit & 1) != 0;
}

}  // namespace

// Uses ffi_ unchecked, so each caller has to test it first.
UndoEntry PuzzleEngine::_currentEntry() const {
  return UndoEntry{ffi_->snapshotBytes(), selectedCell_, marker_, digitAssistant_, checkAnswer_};
}

// Must run before the change it guards, since it stores the state as it is now. A new step also
// ends the redo branch.
void PuzzleEngine::_pushUndo() {
  undoList_.push_back(_currentEntry());
  redoList_.clear();
}

bool PuzzleEngine::undo() { return _swapEntry(undoList_, redoList_); }

bool PuzzleEngine::redo() { return _swapEntry(redoList_, undoList_); }

bool PuzzleEngine::_swapEntry(std::vector<UndoEntry> &from, std::vector<UndoEntry> &to) {
  if (from.empty() || !ffi_) return false;
  UndoEntry entry = std::move(from.back());
  from.pop_back();
  // An entry the engine cannot take (short or damaged) is dropped, so that the next one can
  // be reached, and the current state stays where it is.
  if (!models::isValidPuzzleState(entry.bytes)) {
    notifyListeners();
    return false;
  }
  to.push_back(_currentEntry());
  _applyEntry(entry);
  return true;
}

// Restores just what an entry holds. The move log, solved_, hadCheckError_ and the elapsed time
// are not in it and are not rewound. Committed eliminations are dropped because they were made for
// the state being left.
void PuzzleEngine::_applyEntry(const UndoEntry &entry) {
  ffi_->restoreBytes(entry.bytes);
  committedEliminations_.clear();
  selectedCell_ = entry.selectedCell;
  marker_ = entry.marker;
  digitAssistant_ = entry.digitAssistant;
  checkAnswer_ = entry.checkAnswer;
  _rebuildCache();
  _holdSingles();
  notifyListeners();
}

void PuzzleEngine::selectCell(int cell, bool touchAutoAnswer) {
  if (!ffi_ || cell < -1 || cell >= kCellCount || cell == selectedCell_) return;
  _pushUndo();
  selectedCell_ = cell;
  highlightedDigit_ = 0;
  if (touchAutoAnswer && cell >= 0 && _autoAnswerCell(cell)) _checkWin();
  notifyListeners();
}

void PuzzleEngine::setUserAnswer(int cell, int digit) {
  if (!ffi_ || !validCell(cell) || digit < 0 || digit > 9) return;
  // This is a reference into the cache, so the old digit has to be passed on before _refreshCell
  // updates the cell.
  const std::optional<CellData> &before = cells_[static_cast<size_t>(cell)];
  if (!before || before->given == 1) return;
  _pushUndo();
  ffi_->setUserAnswer(cell, digit, before->userDigit, digitAssistant_);
  _refreshCell(cell);
  // Cell 10 with digit 7 is logged as 10 * 16 + 7 = 167. Clearing with digit 0 adds no entry, and
  // older entries stay.
  if (digit > 0) moveLog_.push_back(candidateCode(cell, digit));
  if (digitAssistant_) _rebuildNeighbors(cell);
  if (digit > 0 && _isMaxed(digit)) selectedCell_ = -1;
  _checkWin();
  if (checkAnswer_) _noteCheckError();
  _autoStep();
  notifyListeners();
}

void PuzzleEngine::toggleSmallMode(int cell) {
  if (!ffi_ || !validCell(cell)) return;
  // Copied, because the display mode from before the toggle is still needed after the refresh.
  const std::optional<CellData> before = cells_[static_cast<size_t>(cell)];
  if (before && before->given == 1) return;
  _pushUndo();
  const bool showedCandidates = before && before->smallMode;
  ffi_->toggleSmallMode(cell);
  _refreshCell(cell);
  // Leaving candidate display on a single places it, without a move-log entry.
  const int single = _singleDigit(cells_[static_cast<size_t>(cell)]->candidates);
  // For mask 32, bit 5 alone, single is 5; for mask 40, two candidates, it is 0 and nothing is
  // placed.
  if (showedCandidates && single > 0) {
    _placeSingle(cell, single);
    _checkWin();
  }
  _autoStep();
  notifyListeners();
}

void PuzzleEngine::_placeSingle(int cell, int digit) {
  ffi_->setUserAnswer(cell, digit, 0, digitAssistant_);
  _refreshCell(cell);
  if (digitAssistant_) _rebuildNeighbors(cell);
  if (_isMaxed(digit)) selectedCell_ = -1;
}

void PuzzleEngine::toggleElimBit(int cell, int digit) {
  if (!ffi_ || !validCell(cell) || digit < 1 || digit > 9) return;
  _pushUndo();
  // Taken before the engine call because it decides both the log entry and the holding: only a
  // candidate that was there and is now gone counts as an erasure.
  const bool wasCandidate = hasCandidate(cells_[static_cast<size_t>(cell)], digit);
  ffi_->toggleElimBit(cell, digit);
  _refreshCell(cell);
  const std::optional<CellData> &after = cells_[static_cast<size_t>(cell)];
  if (wasCandidate && !hasCandidate(after, digit)) moveLog_.push_back(-candidateCode(cell, digit));
  // A candidate the player writes back never becomes an answer by itself.
  if (wasCandidate) {
    heldSingles_.erase(cell);
  } else {
    heldSingles_[cell] = after->candidates;
  }
  _autoStep();
  notifyListeners();
}

// Adds no undo step, yet entries carry checkAnswer_, so a later undo can switch it back.
void PuzzleEngine::setCheckAnswer(bool on) {
  if (on == checkAnswer_) return;
  checkAnswer_ = on;
  if (on) _noteCheckError();
  notifyListeners();
}

void PuzzleEngine::toggleDigitAssistant() {
  if (!ffi_) return;
  _pushUndo();
  if (digitAssistant_) {
    digitAssistant_ = false;
    ffi_->digitAssistantHide();
    _rebuildCache();
  } else {
    // Any candidate in an open cell selects the update call and keeps the held singles; with none,
    // the holds are cleared along with the full call.
    const bool anyCandidates = std::any_of(cells_.begin(), cells_.end(), [](const auto &c) {
      return c && c->given != 1 && c->userDigit == 0 && c->candidates != 0;
    });
    digitAssistant_ = true;
    if (anyCandidates) {
      ffi_->digitAssistantUpdate();
    } else {
      ffi_->digitAssistantAll();
      heldSingles_.clear();
    }
    _rebuildCache();
    _autoStep();
  }
  notifyListeners();
}

void PuzzleEngine::resetElimination() {
  if (!ffi_) return;
  _pushUndo();
  digitAssistant_ = true;
  ffi_->digitAssistantAll();
  heldSingles_.clear();
  _rebuildCache();
  _autoStep();
  notifyListeners();
}

void PuzzleEngine::restart() {
  if (!ffi_) return;
  _pushUndo();
  committedEliminations_.clear();
  ffi_->restart();
  selectedCell_ = -1;
  // _checkWin returns early while this is set, so leaving it would keep the restarted game from
  // being won again.
  solved_ = false;
  _rebuildCache();
  _holdSingles();
  notifyListeners();
}

void PuzzleEngine::setHighlightedDigit(int digit) {
  // Choosing the same digit again turns the highlight off: 5 then 5 gives 0, 5 then 3 gives 3.
  highlightedDigit_ = highlightedDigit_ == digit ? 0 : digit;
  selectedCell_ = -1;
  notifyListeners();
}

void PuzzleEngine::tickSecond() {
  ++elapsedSeconds_;
  notifyListeners();
}

std::array<bool, 10> PuzzleEngine::maxedDigits() const {
  std::array<bool, 10> maxed{};
  if (!ffi_) return maxed;
  const auto reported = ffi_->maxedDigits();
  for (size_t d = 0; d < maxed.size() && d < reported.size(); ++d) maxed[d] = reported[d];
  return maxed;
}

// Indexes without a check, so digit must lie within 0..9.
bool PuzzleEngine::_isMaxed(int digit) const { return maxedDigits()[static_cast<size_t>(digit)]; }

bool PuzzleEngine::areNeighbors(int a, int b) const { return ffi_ && ffi_->areNeighbors(a, b); }

void PuzzleEngine::_rebuildNeighbors(int cell) {
  // A copy, since the loop refreshes this cell too and the comparisons must keep using the same
  // row, column and group.
  const std::optional<CellData> changed = cells_[static_cast<size_t>(cell)];
  if (!changed) return;
  const bool x = adjType_ == SudokuAdjType::xSudoku;
  const bool onMain = x && changed->row == changed->col;
  // Rows and columns count from zero: row 2, column 6 lies on this diagonal, and row 4, column 4
  // on both.
  const bool onAnti = x && changed->row + changed->col == 8;
  for (int i = 0; i < kCellCount; ++i) {
    const std::optional<CellData> &c = cells_[static_cast<size_t>(i)];
    if (!c) continue;
    const bool peer = c->row == changed->row || c->col == changed->col ||
                      c->group == changed->group || (onMain && c->row == c->col) ||
                      (onAnti && c->row + c->col == 8);
    if (peer) _refreshCell(i);
  }
  _refreshCell(cell);
}

void PuzzleEngine::_checkWin() {
  if (solved_ || !ffi_) return;
  if (ffi_->getState() == SudokuPuzzleState::correct) solved_ = true;
}

void PuzzleEngine::_noteCheckError() {
  // Latched: correcting the digit later leaves the flag set.
  if (hadCheckError_) return;
  hadCheckError_ = std::any_of(cells_.begin(), cells_.end(), [](const auto &c) {
    return c && c->given != 1 && c->userDigit != 0 && c->userDigit != c->solution;
  });
}

}  // namespace puzzle
