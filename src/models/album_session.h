#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/album_path.h"
#include "models/folder_writer.h"
#include "models/saved_game.h"

template <typename T>
class QPromise;

namespace models {

// What the session does to the game state, handed in by whoever owns the engine and the
// store (tests hand in recording ones).
struct AlbumSteps {
  // Stores the engine's state as the game; a failure as its result.
  std::function<QFuture<FileResult>(const SavedGamePtr &)> writeBackTo;
  // The record to open for the game (the stored one of its uuid, else the game itself),
  // or null when its state cannot be loaded.
  std::function<SavedGamePtr(const SavedGamePtr &)> recordFor;
  // Loads the record into the engine; false when the engine refuses it.
  std::function<bool(const SavedGamePtr &)> loadInto;
  // Finishes once no generation runs in the engine.
  std::function<QFuture<void>()> stopGenerating;
};

// The album's place for one run and the owner of the open game. Opening, leaving and
// forgetting run one after another in a queue; each future finishes when its operation
// has run, carrying its failure, and a failure does not stop the next one. Everything
// happens on the thread the session lives on, without blocking it. changed() is the
// notification.
class AlbumSession : public QObject {
  Q_OBJECT

 public:
  explicit AlbumSession(AlbumSteps steps, QObject *parent = nullptr);
  ~AlbumSession() override;

  const AlbumPath &path() const { return path_; }
  const SavedGamePtr &openGame() const { return openGame_; }
  int generation() const { return generation_; }
  // Changes with every generation; names the page of the open game.
  const QString &gameKey() const { return gameKey_; }
  const std::optional<QString> &scrollTo() const { return scrollTo_; }
  bool disposed() const { return disposed_; }

  // Queued.
  QFuture<FileResult> open(SavedGamePtr game);
  // Writes the open game back first; a failed write keeps it open and notifies nobody.
  // open() does the same before it loads another game. A game whose state cannot be
  // loaded fails with the kind unreadable.
  QFuture<FileResult> leave();
  QFuture<FileResult> forget(const QString &uuid);
  // Stores the open game as it is now and keeps it open and in play; ready at once
  // without an open game.
  QFuture<FileResult> writeBack();
  // Finishes once every operation queued so far has run.
  QFuture<void> drained();

  // Immediate.
  void goTo(const AlbumPath &path, const std::optional<QString> &scrollTo = std::nullopt);
  void setSlide(const QString &uuid);
  void dropSlide();
  void alignToGame();
  void removed(AlbumLevel level);
  void adopt(SavedGamePtr game);

  // The step called right before the open game is written back, and the one that undoes
  // it when that write fails, so the game plays on. setSettle gives a token; clearSettle
  // clears the steps only while they are still the ones of that token.
  int setSettle(std::function<void()> settle, std::function<void()> resume = {});
  void clearSettle(int token);
  bool hasSettle() const { return static_cast<bool>(settle_); }

  // Silences the session: no more notifications, and operations still queued finish
  // with a failure without touching the steps.
  void dispose();

 signals:
  void changed();

 private:
  using Task = std::function<QFuture<FileResult>()>;
  struct Queued {
    Task task;
    std::shared_ptr<QPromise<FileResult>> promise;
  };

  QFuture<FileResult> enqueue(Task task);
  void runNext();
  QFuture<FileResult> runOpen(const SavedGamePtr &game);
  QFuture<FileResult> runLeave();
  QFuture<FileResult> runForget(const QString &uuid);
  QFuture<FileResult> runWriteBack();
  void nextGeneration();
  void notify();
  void runSettle();
  void runResume();

  AlbumSteps steps_;
  AlbumPath path_;
  SavedGamePtr openGame_;
  int generation_ = 0;
  QString gameKey_;
  std::function<void()> settle_;
  std::function<void()> resume_;
  int settleToken_ = 0;
  std::optional<QString> scrollTo_;
  bool disposed_ = false;
  bool running_ = false;
  std::deque<Queued> queue_;
  std::vector<std::shared_ptr<QPromise<void>>> drainWaiters_;
};

}  // namespace models
