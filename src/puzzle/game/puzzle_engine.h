#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "models/auto_answer_mode.h"
#include "puzzle/hints/hint_engine.h"
#include "puzzle/hints/hint_explanation.h"
#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"
#include "models/undo_entry.h"

namespace models {
class SavedGame;
}  // namespace models

namespace puzzle {

// The game state keeps its undo steps and auto-answer mode as the records define them.
using models::AutoAnswerMode;
using models::UndoEntry;

class GenerationJob;
class PuzzleFFI;

// What a load takes besides the instance and the colours; all optional.
struct LoadOptions {
  bool checkAnswer = false;
  bool digitAssistant = false;
  int elapsedSeconds = 0;
  bool hadCheckError = false;
  bool hintsUsed = false;
  bool receivedProgress = false;
  std::vector<UndoEntry> undoStack;  // oldest first
  std::vector<UndoEntry> redoStack;  // oldest first
  bool solved = false;
};

// Where a generation takes its instance from and what runs on the worker with the
// instance's address: the group colours, or none when nothing was generated.
struct GenerationHooks {
  using Work = std::function<std::optional<std::vector<int>>(uintptr_t, SudokuMapType,
                                                             SudokuAdjType, SudokuDifficulty)>;
  std::function<std::shared_ptr<PuzzleFFI>()> makeInstance;
  Work work;
};

// The observable game state: one engine instance, the cached cells, the selection, the
// flags of the game, undo and redo, the move log, the hint state and the group colours.
// Every visible change ends with one changed() signal; changeQuietly() gathers them.
class PuzzleEngine : public QObject {
  Q_OBJECT

 public:
  explicit PuzzleEngine(QObject *parent = nullptr);
  ~PuzzleEngine() override;

  // The game state, read-only; it changes through the operations below.
  const std::optional<QByteArray> &cropSource() const { return cropSource_; }
  const std::optional<QByteArray> &scanImage() const { return scanImage_; }
  const std::optional<QString> &scanNote() const { return scanNote_; }
  const std::function<QString()> &gridDescriber() const { return gridDescriber_; }
  std::shared_ptr<const PuzzleFFI> ffi() const { return ffi_; }
  int selectedCell() const { return selectedCell_; }
  int highlightedDigit() const { return highlightedDigit_; }
  SudokuMarker marker() const { return marker_; }
  bool digitAssistant() const { return digitAssistant_; }
  bool checkAnswer() const { return checkAnswer_; }
  bool solved() const { return solved_; }
  bool hintsUsed() const { return hintsUsed_; }
  bool hadCheckError() const { return hadCheckError_; }
  bool receivedProgress() const { return receivedProgress_; }
  bool generating() const { return generating_; }
  int elapsedSeconds() const { return elapsedSeconds_; }
  AutoAnswerMode autoAnswerMode() const { return autoAnswerMode_; }
  bool animateAutoAnswer() const { return animateAutoAnswer_; }
  const std::map<int, int> &heldSingles() const { return heldSingles_; }
  std::shared_ptr<const PuzzleFFI> pendingFfi() const { return pendingFfi_; }
  SudokuMapType mapType() const { return mapType_; }
  SudokuAdjType adjType() const { return adjType_; }
  SudokuDifficulty difficulty() const { return difficulty_; }
  const GameCells &cells() const { return cells_; }
  const std::vector<int> &colorMap() const { return colorMap_; }
  const std::optional<PuzzleClassification> &classification() const { return classification_; }
  const std::shared_ptr<const Hint> &hint() const { return hint_; }
  const std::vector<int> &committedEliminations() const { return committedEliminations_; }
  const HintCache &hintCache() const { return hintCache_; }
  const std::vector<int> &moveLog() const { return moveLog_; }
  const std::vector<UndoEntry> &undoList() const { return undoList_; }
  const std::vector<UndoEntry> &redoList() const { return redoList_; }
  const std::shared_ptr<const ExplanationStep> &explainStep() const { return explainStep_; }
  bool quiet() const { return quiet_; }
  bool disposed() const { return disposed_; }

  // What others hand in without a notification: the puzzle's kind before a load, the
  // auto-answer settings, the photo a scan came from and the editable grid's describer.
  void setPuzzleKind(SudokuMapType map, SudokuAdjType adj, SudokuDifficulty difficulty);
  void setAutoAnswerMode(AutoAnswerMode mode) { autoAnswerMode_ = mode; }
  void setAnimateAutoAnswer(bool animate) { animateAutoAnswer_ = animate; }
  void setCropSource(std::optional<QByteArray> photo) { cropSource_ = std::move(photo); }
  void setGridDescriber(std::function<QString()> describer) {
    gridDescriber_ = std::move(describer);
  }

  // Loading and notification.
  void loadFromFFI(std::shared_ptr<PuzzleFFI> instance, const std::vector<int> &colors,
                   LoadOptions options = {});
  void notifyListeners();
  // Runs change with its notifications gathered into at most one, delivered on the next
  // turn of the event loop; an error inside still delivers it, then passes on.
  void changeQuietly(const std::function<void()> &change);
  void dispose();

  // Cache, colours and read-only views.
  std::optional<CellData> cell(int index) const;
  void restoreColorMap(const std::vector<int> &colors);
  void setColorMapRotation(const std::vector<int> &rotation, int step);
  void setScanImage(std::optional<QByteArray> bytes, std::optional<QString> note);
  int userFilledCount() const;
  int clueCount() const;
  bool hasUndo() const { return !undoList_.empty(); }
  bool hasRedo() const { return !redoList_.empty(); }
  std::vector<UndoEntry> undoStack() const { return undoList_; }
  std::vector<UndoEntry> redoStack() const { return redoList_; }
  std::array<int, 10> remainingDigits() const;
  int distance() const;
  std::optional<std::vector<uint8_t>> snapshotBytes() const;

  // Undo and redo; false when nothing happened. An entry too short to restore is dropped
  // from its list, with a notification, and reported as false.
  bool undo();
  bool redo();

  // Play operations.
  void selectCell(int cell, bool touchAutoAnswer = false);
  void setUserAnswer(int cell, int digit);
  void clearUserAnswer(int cell) { setUserAnswer(cell, 0); }
  void toggleSmallMode(int cell);
  void toggleElimBit(int cell, int digit);
  void setCheckAnswer(bool on);
  void toggleDigitAssistant();
  void resetElimination();
  void restart();
  void setHighlightedDigit(int digit);
  void tickSecond();
  std::array<bool, 10> maxedDigits() const;
  bool areNeighbors(int a, int b) const;

  // Auto-answer.
  bool canAutoAnswer(int cell) const;
  std::vector<int> collectAutoAnswerOffsets();
  bool autoAnswerOneDeferred(int cell);
  void propagateCell(int cell);

  // Hints.
  std::shared_ptr<const Hint> requestHint();
  void showHint(std::shared_ptr<const Hint> shown);
  void dismissHint() { showHint(nullptr); }
  void markHintUsed();
  void commitEliminations(const std::vector<int> &codes);
  void setExplainStep(std::shared_ptr<const ExplanationStep> step);
  std::optional<EarliestMistake> firstError(const std::vector<int> &solution) const;
  // The live game as the hint engine reads it.
  HintBoard hintBoard();

  // Generation on a worker thread; completes on this thread with true on success. Refused
  // (false at once) while another generation runs.
  QFuture<bool> generateNewPuzzle(SudokuMapType map, SudokuAdjType adj, SudokuDifficulty difficulty,
                                  GenerationHooks hooks = {});
  void cancelGeneration();

  // Bug report.
  QString gridText() const;
  std::optional<QString> bugRepro() const;

  // Reaches states that no operation leaves behind; defined by the test fixtures only.
  struct TestHook;

 signals:
  void changed();

 private:
  friend class GenerationJob;
  // The one reset for a new puzzle, shared by loading and by adopting a generation: the
  // instance becomes the game, everything of the previous puzzle goes, the flags and
  // steps come from options, the cells are read and the singles on show are held.
  void _startPuzzle(std::shared_ptr<PuzzleFFI> instance, LoadOptions options);
  void _adoptGenerated(const std::shared_ptr<PuzzleFFI> &instance, const std::vector<int> &colors);
  void _rebuildCache();
  void _refreshCell(int cell);
  void _holdSingles();
  bool _isHeld(int cell, const CellData &data) const;
  void _forceSquareColorMap();
  UndoEntry _currentEntry() const;
  void _pushUndo();
  void _applyEntry(const UndoEntry &entry);
  bool _swapEntry(std::vector<UndoEntry> &from, std::vector<UndoEntry> &to);
  void _rebuildNeighbors(int cell);
  void _checkWin();
  void _noteCheckError();
  void _placeSingle(int cell, int digit);
  bool _autoAnswerCell(int cell);
  std::vector<int> _autoAnswerPasses();
  void _autoAnswerAllSilent();
  void _autoStep();
  bool _isMaxed(int digit) const;
  // The digit d when the mask is exactly bit d of 1..9, else 0.
  static int _singleDigit(int mask);

  std::optional<QByteArray> cropSource_;
  std::optional<QByteArray> scanImage_;
  std::optional<QString> scanNote_;
  std::function<QString()> gridDescriber_;
  std::shared_ptr<PuzzleFFI> ffi_;
  int selectedCell_ = -1;
  int highlightedDigit_ = 0;
  SudokuMarker marker_ = SudokuMarker::pen;
  bool digitAssistant_ = false;
  bool checkAnswer_ = false;
  bool solved_ = false;
  bool hintsUsed_ = false;
  bool hadCheckError_ = false;
  bool receivedProgress_ = false;
  bool generating_ = false;
  // Set by a cancel while a generation runs: its result is dropped even when the worker
  // finished before the engine saw the cancel.
  bool generationCancelled_ = false;
  int elapsedSeconds_ = 0;
  AutoAnswerMode autoAnswerMode_ = AutoAnswerMode::none;
  bool animateAutoAnswer_ = false;
  std::map<int, int> heldSingles_;  // cell -> candidate mask it is held at
  std::shared_ptr<PuzzleFFI> pendingFfi_;
  SudokuMapType mapType_ = SudokuMapType::square;
  SudokuAdjType adjType_ = SudokuAdjType::normal;
  SudokuDifficulty difficulty_ = SudokuDifficulty::moderate;
  GameCells cells_;
  std::vector<int> colorMap_ = std::vector<int>(9, 0);
  std::optional<PuzzleClassification> classification_;
  std::shared_ptr<const Hint> hint_;
  std::vector<int> committedEliminations_;  // cell * 16 + digit
  HintCache hintCache_;
  std::vector<int> moveLog_;         // cell * 16 + digit placed, negated for an erased candidate
  std::vector<UndoEntry> undoList_;  // newest last
  std::vector<UndoEntry> redoList_;  // newest last
  std::shared_ptr<const ExplanationStep> explainStep_;
  bool quiet_ = false;
  bool pendingNotify_ = false;
  bool disposed_ = false;
  int quietDepth_ = 0;
};

// Loads a saved game into the engine through a new instance. False, with the engine and
// the new instance's resources as they were, when the game's state cannot be restored.
bool loadSavedGame(PuzzleEngine &engine, const models::SavedGame &game);
// The same with the instance taken from makeInstance, which tests use to watch it.
bool loadSavedGame(PuzzleEngine &engine, const models::SavedGame &game,
                   const std::function<std::shared_ptr<PuzzleFFI>()> &makeInstance);

// Runs work with a temporary engine, disposing it afterwards, also when work throws.
template <typename Work>
auto withScratchEngine(Work &&work) -> decltype(work(std::declval<PuzzleEngine &>())) {
  PuzzleEngine engine;
  struct Disposer {
    PuzzleEngine &engine;
    ~Disposer() { engine.dispose(); }
  } disposer{engine};
  return work(engine);
}

}  // namespace puzzle
