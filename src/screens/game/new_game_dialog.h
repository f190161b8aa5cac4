#pragma once

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "models/puzzle_queue_entry.h"
#include "models/saved_game.h"
#include "puzzle/core/puzzle_types.h"
#include "puzzle/game/puzzle_engine.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace models {
class PuzzleQueueStore;
}  // namespace models

namespace screens {

using puzzle::SudokuAdjType;
using puzzle::SudokuDifficulty;
using puzzle::SudokuMapType;

// Lets the player pick a kind and generates a puzzle of it into the given engine. Closes
// accepted when a puzzle was generated and loaded, rejected otherwise. Cancel, Esc and the
// close button during a generation stop it; the dialog then closes with its answer.
class NewGameDialog : public QDialog {
  Q_OBJECT

 public:
  explicit NewGameDialog(puzzle::PuzzleEngine &engine, QWidget *parent = nullptr,
                         puzzle::GenerationHooks hooks = {});
  ~NewGameDialog() override;

  puzzle::PuzzleEngine &engine() const { return *engine_; }
  SudokuDifficulty difficulty() const { return difficulty_; }
  SudokuMapType mapType() const { return mapType_; }
  SudokuAdjType adjType() const { return adjType_; }
  bool generating() const { return generating_; }

  void reject() override;

 protected:
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void rebuild();
  void startGame();
  void finishGame(bool ok);

  QPointer<puzzle::PuzzleEngine> engine_;
  puzzle::GenerationHooks hooks_;
  SudokuDifficulty difficulty_;
  SudokuMapType mapType_;
  SudokuAdjType adjType_;
  bool generating_ = false;
  QVBoxLayout *content_ = nullptr;
  QScrollArea *scroll_ = nullptr;
  bool fitted_ = false;
  QPushButton *cancel_ = nullptr;
  QPushButton *generate_ = nullptr;
  QWidget *spinner_ = nullptr;
};

// Answers, some time later, whether the dialog it showed on the engine generated a puzzle.
using DialogRunner = std::function<QFuture<bool>(puzzle::PuzzleEngine &engine)>;
// Runs the step after a pause; the default waits 500 ms on a single-shot timer.
using WaitStep = std::function<void(std::function<void()> step)>;

// The next queued puzzle of the kind. While the queue is empty the kind gets priority and
// the queue is polled every pause, as long as keepWaiting answers true; onWaiting hears
// true when the wait begins and false when it ends. Nothing when the wait was stopped.
QFuture<std::optional<models::PuzzleQueueEntry>> dequeueWithWait(
    models::PuzzleQueueStore &queue, SudokuMapType map, SudokuAdjType adj,
    SudokuDifficulty difficulty, std::function<bool()> keepWaiting,
    std::function<void(bool)> onWaiting, WaitStep wait = {});

// The new game of a queue entry, loaded through a scratch engine; null without a puzzle
// state. Engine errors pass on after the scratch engine is gone.
models::SavedGamePtr savedGameFromEntry(const models::PuzzleQueueEntry &entry, const QString &uuid);

// The new game of a puzzle generated through runDialog on a fresh engine of the kind;
// null when the dialog gave none. The fresh engine is disposed on every path.
QFuture<models::SavedGamePtr> savedGameFromDialog(const DialogRunner &runDialog, SudokuMapType map,
                                                  SudokuAdjType adj, SudokuDifficulty difficulty,
                                                  const QString &uuid);

// The new game of the puzzle the engine holds, of the kind it holds; null without a state.
models::SavedGamePtr savedGameFromEngine(const puzzle::PuzzleEngine &engine, const QString &uuid);

// The runner that shows NewGameDialog over parent on the engine.
DialogRunner newGameDialogRunner(QWidget *parent, puzzle::GenerationHooks hooks = {});

namespace detail {

// A fresh record of a new game: no play time, no steps, no flags, no origin.
models::SavedGamePtr buildSavedGame(const QString &uuid, SudokuMapType map, SudokuAdjType adj,
                                    SudokuDifficulty difficulty, int distance,
                                    std::vector<uint8_t> puzzleBytes, std::vector<int> colorMap);

}  // namespace detail

}  // namespace screens
