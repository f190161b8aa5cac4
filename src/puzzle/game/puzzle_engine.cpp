/*
 * Keeps the state of a game around one puzzle instance: a cache of its cells, the color map, undo
 * and redo lists and progress values. Loading releases the previous instance, clears what belonged
 * to it and fills the cache from the new one; cell queries and counts then read the cache, which
 * has to be refreshed after the instance changes. Changes are announced through notifyListeners(),
 * and changeQuietly() gathers several into one queued signal. After dispose() the instance is gone
 * and changed() is no longer emitted.
 */
#include "puzzle/game/puzzle_engine.h"

#include <QMetaObject>

#include <algorithm>
#include <stdexcept>

#include "models/puzzle_state.h"
#include "models/saved_game.h"
#include "puzzle/binding/puzzle_ffi.h"

namespace puzzle {

PuzzleEngine::PuzzleEngine(QObject *parent) : QObject(parent) {}

PuzzleEngine::~PuzzleEngine() {
  if (!disposed_) dispose();
}

void PuzzleEngine::setPuzzleKind(SudokuMapType map, SudokuAdjType adj,
                                 SudokuDifficulty difficulty) {
  mapType_ = map;
  adjType_ = adj;
  difficulty_ = difficulty;
}

// setPuzzleKind() has to come first, because mapType_ decides here whether the given colors are
// replaced by the square pattern.
void PuzzleEngine::loadFromFFI(std::shared_ptr<PuzzleFFI> instance, const std::vector<int> &colors,
                               LoadOptions options) {
  _startPuzzle(std::move(instance), std::move(options));
  colorMap_ = colors;
  if (mapType_ == SudokuMapType::square) _forceSquareColorMap();
  notifyListeners();
}

void PuzzleEngine::_startPuzzle(std::shared_ptr<PuzzleFFI> instance, LoadOptions options) {
  cropSource_.reset();
  scanImage_.reset();
  scanNote_.reset();
  // The hint on screen belongs to the puzzle it was found on.
  hint_.reset();
  explainStep_.reset();

  // Adopting the instance already held must not release it.
  if (ffi_ && ffi_ != instance) ffi_->dispose();
  ffi_ = std::move(instance);
  classification_.reset();

  committedEliminations_.clear();
  undoList_ = std::move(options.undoStack);
  redoList_ = std::move(options.redoStack);
  moveLog_.clear();
  hintCache_.clear();

  selectedCell_ = -1;
  marker_ = SudokuMarker::pen;
  solved_ = options.solved;
  digitAssistant_ = options.digitAssistant;
  checkAnswer_ = options.checkAnswer;
  hintsUsed_ = options.hintsUsed;
  hadCheckError_ = options.hadCheckError;
  receivedProgress_ = options.receivedProgress;
  elapsedSeconds_ = options.elapsedSeconds;

  // The cache must hold the new puzzle before _holdSingles() reads it.
  _rebuildCache();
  _holdSingles();
}

bool loadSavedGame(PuzzleEngine &engine, const models::SavedGame &game) {
  return loadSavedGame(engine, game, [] { return std::make_shared<PuzzleFFI>(); });
}

// The engine is touched only after the bytes are checked and the new instance is set up, so a
// failure in those steps leaves the current puzzle in place.
bool loadSavedGame(PuzzleEngine &engine, const models::SavedGame &game,
                   const std::function<std::shared_ptr<PuzzleFFI>()> &makeInstance) {
  if (!models::isValidPuzzleState(game.puzzleBytes)) return false;
  std::shared_ptr<PuzzleFFI> instance = makeInstance();
  try {
    instance->restoreBytes(game.puzzleBytes);
    instance->setupLoaded(game.mapType, game.adjType);
  } catch (const std::out_of_range &) {
    // An out_of_range while restoring counts as an unusable save and gives false; other exceptions
    // go on to the caller. The new instance is released either way.
    instance->dispose();
    return false;
  } catch (...) {
    instance->dispose();
    throw;
  }
  engine.setPuzzleKind(game.mapType, game.adjType, game.difficulty);
  engine.loadFromFFI(std::move(instance), game.groupColors(),
                     {.checkAnswer = game.checkAnswer,
                      .digitAssistant = game.digitAssistant,
                      .elapsedSeconds = game.elapsedSeconds,
                      .hadCheckError = game.hadCheckError,
                      .hintsUsed = game.hintsUsed,
                      .receivedProgress = game.receivedProgress,
                      .undoStack = game.undoStack(),
                      .redoStack = game.redoStack(),
                      .solved = game.userHasWon});
  return true;
}

void PuzzleEngine::notifyListeners() {
  if (disposed_) return;
  if (quiet_) {
    // Remembers only that something changed, so any number of calls in a batch end in one signal.
    pendingNotify_ = true;
    return;
  }
  emit changed();
}

void PuzzleEngine::changeQuietly(const std::function<void()> &change) {
  ++quietDepth_;
  quiet_ = true;
  // Only the outermost batch delivers what was gathered.
  auto finish = [this] {
    if (--quietDepth_ > 0) return;
    quiet_ = false;
    if (!pendingNotify_) return;
    pendingNotify_ = false;
    // Queued, so listeners run from the event loop and not inside the caller. By then the engine
    // may be disposed, or a new batch may be open, in which case notifyListeners() marks it
    // pending again.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!disposed_) notifyListeners();
        },
        Qt::QueuedConnection);
  };
  try {
    change();
  } catch (...) {
    // Without this an exception would leave the depth raised and the engine silent for good.
    finish();
    throw;
  }
  finish();
}

void PuzzleEngine::dispose() {
  // From here on notifyListeners() returns early, also for a signal that is still queued.
  disposed_ = true;
  if (pendingFfi_) {
    // The generation releases its own instance when it ends.
    pendingFfi_->cancel();
    pendingFfi_.reset();
  }
  if (ffi_) {
    ffi_->dispose();
    ffi_.reset();
  }
  disconnect(this, nullptr, nullptr, nullptr);
}

std::optional<CellData> PuzzleEngine::cell(int index) const {
  if (index < 0 || index >= kCellCount) return std::nullopt;
  return cells_[static_cast<size_t>(index)];
}

void PuzzleEngine::restoreColorMap(const std::vector<int> &colors) {
  colorMap_ = colors;
  notifyListeners();
}

void PuzzleEngine::setColorMapRotation(const std::vector<int> &rotation, int step) {
  if (colorMap_.size() < 9) colorMap_.resize(9, 0);
  for (size_t g = 0; g < 9; ++g) {
    const int turn = g < rotation.size() ? rotation[g] : 0;
    // The mask wraps the color into 0..3: step 3 and turn 2 give 5 & 3 = 1. Groups beyond the end
    // of rotation turn by 0.
    colorMap_[g] = (step + turn) & 3;
  }
  notifyListeners();
}

void PuzzleEngine::setScanImage(std::optional<QByteArray> bytes, std::optional<QString> note) {
  scanImage_ = std::move(bytes);
  scanNote_ = std::move(note);
}

int PuzzleEngine::userFilledCount() const {
  return static_cast<int>(std::count_if(cells_.begin(), cells_.end(), [](const auto &c) {
    return c && c->given == 0 && c->userDigit > 0;
  }));
}

int PuzzleEngine::clueCount() const {
  return static_cast<int>(std::count_if(cells_.begin(), cells_.end(),
                                        [](const auto &c) { return c && c->given != 0; }));
}

std::array<int, 10> PuzzleEngine::remainingDigits() const {
  std::array<int, 10> counts;
  counts.fill(9);
  for (const auto &c : cells_) {
    if (!c) continue;
    // A given cell counts by its solution, any other by what the user entered, right or wrong; an
    // empty one falls outside 1..9.
    const int digit = c->given == 1 ? c->solution : c->userDigit;
    if (digit >= 1 && digit <= 9) --counts[static_cast<size_t>(digit)];
  }
  // Wrong entries can use a digit more than nine times; ten would give -1, shown as 0.
  for (int &n : counts) n = std::clamp(n, 0, 9);
  return counts;
}

int PuzzleEngine::distance() const { return ffi_ ? ffi_->distance() : kCellCount; }

std::optional<std::vector<uint8_t>> PuzzleEngine::snapshotBytes() const {
  if (!ffi_) return std::nullopt;
  return ffi_->snapshotBytes();
}

void PuzzleEngine::_rebuildCache() {
  if (!ffi_) return;
  for (int i = 0; i < kCellCount; ++i) _refreshCell(i);
}

void PuzzleEngine::_refreshCell(int cell) {
  cells_[static_cast<size_t>(cell)] = ffi_->getCell(cell);
}

int PuzzleEngine::_singleDigit(int mask) {
  for (int d = 1; d <= 9; ++d) {
    // Bit d stands for digit d, so 16 gives 4. An empty mask, several bits or bit 0 alone give 0.
    if (mask == 1 << d) return d;
  }
  return 0;
}

// Records the cells that already have one candidate when a puzzle is loaded, so that auto-answer
// does not fill them straight away.
void PuzzleEngine::_holdSingles() {
  heldSingles_.clear();
  for (int i = 0; i < kCellCount; ++i) {
    const auto &c = cells_[static_cast<size_t>(i)];
    if (c && c->given != 1 && c->userDigit == 0 && c->smallMode &&
        _singleDigit(c->candidates) > 0) {
      heldSingles_[i] = c->candidates;
    }
  }
}

bool PuzzleEngine::_isHeld(int cell, const CellData &data) const {
  auto it = heldSingles_.find(cell);
  // Compares the mask too, so a hold no longer applies once the cell's candidates differ from
  // those recorded.
  return it != heldSingles_.end() && it->second == data.candidates;
}

void PuzzleEngine::_forceSquareColorMap() {
  colorMap_.resize(9);
  // Read as three rows of three, the parity gives a checkerboard: 0 1 0, 1 0 1, 0 1 0.
  for (int g = 0; g < 9; ++g) colorMap_[static_cast<size_t>(g)] = g & 1;
}

}  // namespace puzzle
