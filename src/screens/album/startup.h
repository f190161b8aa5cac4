#pragma once

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "util/failure_kind.h"

class AppLocalizations;

namespace models {
class PuzzleQueueStore;
class SavedGameStore;
}  // namespace models

namespace screens {

// The texts for the player of the failed start-up steps: the album text, the games folder
// text when the folder takes no writes (but for a full disk), then the puzzles text once, then what
// kept the new games from the disk (a full disk, a read-only one, no permission), when that is why
// seeding failed.
QStringList startupMessages(const std::set<QString> &failed, const AppLocalizations &l10n,
                            std::optional<util::FailureKind> storage = std::nullopt);

namespace detail {

struct StartupOutcome {
  std::set<QString> failed;
  // Why the album's seeding could not write its games, when the disk refused them.
  std::optional<util::FailureKind> storage;
  bool showStorageNote = false;
};

// The start-up run of the process: loads the games and the queues, repairs duplicates,
// starts the queue workers and seeds the album, one step after another. A failed step is
// logged and the run goes on.
class Startup {
 public:
  // Fails a named step: an error text makes the step fail without running it.
  using FailureHook = std::function<std::optional<QString>(const QString &step)>;

  // The remembered run when it was made over these very stores; else a new run, started
  // at once, which becomes the remembered one.
  static std::shared_ptr<Startup> of(models::SavedGameStore &store, models::PuzzleQueueStore &queue,
                                     FailureHook failStep = {});

  QFuture<StartupOutcome> done() const { return done_; }
  bool reported = false;

 private:
  Startup(models::SavedGameStore &store, models::PuzzleQueueStore &queue);
  void run(FailureHook failStep);

  QPointer<models::SavedGameStore> store_;
  QPointer<models::PuzzleQueueStore> queue_;
  QFuture<StartupOutcome> done_;
};

}  // namespace detail

}  // namespace screens
