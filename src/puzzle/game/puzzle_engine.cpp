#include "puzzle/game/puzzle_engine.h"

#include <QMetaObject>

#include <algorithm>
#include <stdexcept>

#include "models/saved_game.h"
#include "puzzle/binding/puzzle_ffi.h"

PuzzleEngine::PuzzleEngine(QObject *parent) : QObject(parent) {}

PuzzleEngine::~PuzzleEngine() {
  if (!disposed) dispose();
}

void PuzzleEngine::loadFromFFI(std::shared_ptr<PuzzleFFI> instance, const std::vector<int> &colors,
                               LoadOptions options) {
  cropSource.reset();
  scanImage.reset();
  scanNote.reset();
  // The hint on screen belongs to the puzzle it was found on.
  hint.reset();
  explainStep.reset();

  // Adopting the instance already held must not release it.
  if (ffi && ffi != instance) ffi->dispose();
  ffi = std::move(instance);
  classification.reset();

  committedEliminations.clear();
  undoList = std::move(options.undoStack);
  redoList = std::move(options.redoStack);
  moveLog.clear();
  hintCache.clear();

  selectedCell = -1;
  marker = SudokuMarker::pen;
  solved = false;
  digitAssistant = options.digitAssistant;
  checkAnswer = options.checkAnswer;
  hintsUsed = options.hintsUsed;
  hadCheckError = options.hadCheckError;
  receivedProgress = options.receivedProgress;
  elapsedSeconds = options.elapsedSeconds;

  _rebuildCache();
  _holdSingles();

  colorMap = colors;
  if (mapType == SudokuMapType::square) _forceSquareColorMap();
  notifyListeners();
}

bool loadSavedGame(PuzzleEngine &engine, const SavedGame &game) {
  return loadSavedGame(engine, game, [] { return std::make_shared<PuzzleFFI>(); });
}

bool loadSavedGame(PuzzleEngine &engine, const SavedGame &game,
                   const std::function<std::shared_ptr<PuzzleFFI>()> &makeInstance) {
  std::shared_ptr<PuzzleFFI> instance = makeInstance();
  try {
    instance->restoreBytes(game.puzzleBytes);
    instance->setupLoaded(game.mapType, game.adjType);
  } catch (const std::out_of_range &) {
    instance->dispose();
    return false;
  } catch (...) {
    instance->dispose();
    throw;
  }
  engine.mapType = game.mapType;
  engine.adjType = game.adjType;
  engine.difficulty = game.difficulty;
  engine.loadFromFFI(std::move(instance), game.colorMap,
                     {.checkAnswer = game.checkAnswer,
                      .digitAssistant = game.digitAssistant,
                      .elapsedSeconds = game.elapsedSeconds,
                      .hadCheckError = game.hadCheckError,
                      .hintsUsed = game.hintsUsed,
                      .receivedProgress = game.receivedProgress,
                      .undoStack = game.undoStack,
                      .redoStack = game.redoStack});
  return true;
}

void PuzzleEngine::notifyListeners() {
  if (disposed) return;
  if (quiet) {
    pendingNotify = true;
    return;
  }
  emit changed();
}

void PuzzleEngine::changeQuietly(const std::function<void()> &change) {
  ++quietDepth_;
  quiet = true;
  // Only the outermost batch delivers what was gathered.
  auto finish = [this] {
    if (--quietDepth_ > 0) return;
    quiet = false;
    if (!pendingNotify) return;
    pendingNotify = false;
    QMetaObject::invokeMethod(
        this, [this] { if (!disposed) notifyListeners(); }, Qt::QueuedConnection);
  };
  try {
    change();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void PuzzleEngine::dispose() {
  disposed = true;
  if (pendingFfi) {
    // The generation releases its own instance when it ends.
    pendingFfi->cancel();
    pendingFfi.reset();
  }
  if (ffi) {
    ffi->dispose();
    ffi.reset();
  }
  disconnect(this, nullptr, nullptr, nullptr);
}

std::optional<CellData> PuzzleEngine::cell(int index) const {
  if (index < 0 || index >= kCellCount) return std::nullopt;
  return cells[static_cast<size_t>(index)];
}

void PuzzleEngine::restoreColorMap(const std::vector<int> &colors) {
  colorMap = colors;
  notifyListeners();
}

void PuzzleEngine::setColorMapRotation(const std::vector<int> &rotation, int step) {
  if (colorMap.size() < 9) colorMap.resize(9, 0);
  for (size_t g = 0; g < 9; ++g) {
    const int turn = g < rotation.size() ? rotation[g] : 0;
    colorMap[g] = (step + turn) & 3;
  }
  notifyListeners();
}

void PuzzleEngine::setScanImage(std::optional<QByteArray> bytes, std::optional<QString> note) {
  scanImage = std::move(bytes);
  scanNote = std::move(note);
}

int PuzzleEngine::userFilledCount() const {
  return static_cast<int>(std::count_if(cells.begin(), cells.end(), [](const auto &c) {
    return c && c->given == 0 && c->userDigit > 0;
  }));
}

int PuzzleEngine::clueCount() const {
  return static_cast<int>(
      std::count_if(cells.begin(), cells.end(), [](const auto &c) { return c && c->given != 0; }));
}

std::array<int, 10> PuzzleEngine::remainingDigits() const {
  std::array<int, 10> counts;
  counts.fill(9);
  for (const auto &c : cells) {
    if (!c) continue;
    const int digit = c->given == 1 ? c->solution : c->userDigit;
    if (digit >= 1 && digit <= 9) --counts[static_cast<size_t>(digit)];
  }
  for (int &n : counts) n = std::clamp(n, 0, 9);
  return counts;
}

int PuzzleEngine::distance() const { return ffi ? ffi->distance() : kCellCount; }

std::optional<std::vector<uint8_t>> PuzzleEngine::snapshotBytes() const {
  if (!ffi) return std::nullopt;
  return ffi->snapshotBytes();
}

void PuzzleEngine::_rebuildCache() {
  if (!ffi) return;
  for (int i = 0; i < kCellCount; ++i) _refreshCell(i);
}

void PuzzleEngine::_refreshCell(int cell) { cells[static_cast<size_t>(cell)] = ffi->getCell(cell); }

int PuzzleEngine::_singleDigit(int mask) {
  for (int d = 1; d <= 9; ++d) {
    if (mask == 1 << d) return d;
  }
  return 0;
}

void PuzzleEngine::_holdSingles() {
  heldSingles.clear();
  for (int i = 0; i < kCellCount; ++i) {
    const auto &c = cells[static_cast<size_t>(i)];
    if (c && c->given != 1 && c->userDigit == 0 && c->smallMode && _singleDigit(c->candidates) > 0) {
      heldSingles[i] = c->candidates;
    }
  }
}

bool PuzzleEngine::_isHeld(int cell, const CellData &data) const {
  auto it = heldSingles.find(cell);
  return it != heldSingles.end() && it->second == data.candidates;
}

void PuzzleEngine::_forceSquareColorMap() {
  colorMap.resize(9);
  for (int g = 0; g < 9; ++g) colorMap[static_cast<size_t>(g)] = g & 1;
}
