/*
 * Runs the start of the program as a chain of steps, one at a time, and gathers what failed into
 * one outcome. Startup::of() keeps a single run for a pair of stores, run() lists the steps, and
 * runNext() starts each one when the future of the one before has answered. A failed step is noted
 * and the chain goes on, so the promise is fulfilled after the last step whatever failed.
 * startupMessages() turns the outcome into texts for the player.
 */
#include "screens/album/startup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include <cerrno>

#include <exception>
#include <vector>

#include "l10n/app_localizations.h"
#include "models/duplicate_repair.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "services/error_log.h"
#include "util/failure_message.h"

namespace screens {

using models::FileResult;

// The names are those given to the steps in Startup::run(); a step renamed there alone would lose
// its message here. Failed steps without a text of their own, such as the album seed, show up only
// through storage. With the games folder failed on a full disk, just the storage message is
// returned.
QStringList startupMessages(const std::set<QString> &failed, const AppLocalizations &l10n,
                            std::optional<util::FailureKind> storage) {
  QStringList texts;
  if (failed.count(QStringLiteral("album")) != 0) texts << l10n.startupAlbumFailed();
  // A full disk is told below, with what to do about it.
  if (failed.count(QStringLiteral("games folder")) != 0 && storage != util::FailureKind::diskFull)
    texts << l10n.startupFolderReadOnly();
  if (failed.count(QStringLiteral("queues")) != 0 ||
      failed.count(QStringLiteral("generators")) != 0)
    texts << l10n.startupPuzzlesFailed();
  if (storage) texts << util::failureMessage(l10n, *storage);
  return texts;
}

namespace detail {

namespace {

std::shared_ptr<Startup> &cached() {
  static std::shared_ptr<Startup> run;
  return run;
}

// What a step answers: the error, or nothing when it went well.
using StepResult = std::optional<QString>;
using StepAction = std::function<QFuture<StepResult>()>;

QFuture<StepResult> ready(StepResult result) { return QtFuture::makeReadyFuture(result); }

// Passes on the error text only. The album seed step needs the kind of failure as well and so
// reads its FileResult itself.
QFuture<StepResult> fromFileResult(QFuture<FileResult> future) {
  return future.then([](FileResult result) -> StepResult {
    if (result.ok()) return std::nullopt;
    return result.error;
  });
}

// Rethrows to learn the type, so the pointer must not be null.
QString errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

// Whether a file can be written in the folder: a byte written, flushed and removed again.
// What kept it from the disk when not.
std::optional<util::FailureKind> folderRefusesWrites(const QString &folder) {
  // A folder that does not exist is not reported as refusing writes.
  if (!QFileInfo(folder).isDir()) return std::nullopt;
  const QString path = QDir(folder).filePath(QStringLiteral(".grivelle-write-check"));
  if (std::optional<models::FileResult> refused = models::writesRefused(path)) return refused->kind;
  QFile probe(path);
  // Cleared so that an older error is not taken for this one, and read before close() and
  // remove(), which can change it.
  errno = 0;
  bool written = probe.open(QIODevice::WriteOnly | QIODevice::Truncate);
  // The flush is part of the test: write() may only fill the buffer, and a full disk then shows up
  // here.
  written = written && probe.write("-", 1) == 1 && probe.flush();
  const int error = errno;
  probe.close();
  QFile::remove(path);
  if (written) return std::nullopt;
  return models::writeFailureKind(path, error, 1);
}

struct Step {
  QString name;  // empty: not a step of its own, never counted as failed
  StepAction action;
};

// State of one run, shared by the continuations of its steps, which keep it alive until the last
// has answered.
struct Run {
  std::vector<Step> steps;
  size_t next = 0;
  StartupOutcome outcome;
  std::shared_ptr<QPromise<StartupOutcome>> promise;
  Startup::FailureHook failStep;
};

void noteFailure(Run &run, const QString &name, const QString &error) {
  run.outcome.failed.insert(name);
  qDebug().noquote() << "startup step \"" + name + "\" failed: " + error + "\n";
  services::ErrorLog::instance().add(error, std::nullopt, QStringLiteral("startup: ") + name);
}

// Starts the next step, or fulfils the promise when none is left. Every way out of a step, good or
// bad, comes back here.
void runNext(const std::shared_ptr<Run> &run) {
  if (run->next >= run->steps.size()) {
    qDebug().noquote()
        << QStringLiteral("startup: every step run, %1 failed").arg(run->outcome.failed.size());
    run->promise->addResult(run->outcome);
    run->promise->finish();
    return;
  }
  // The index moves on before the step runs, so a failing step is not tried again.
  const Step &step = run->steps[run->next++];
  const QString name = step.name;
  if (!name.isEmpty() && run->failStep) {
    // An error from the hook stands in for the step, whose action is then not run.
    if (StepResult injected = run->failStep(name)) {
      noteFailure(*run, name, *injected);
      runNext(run);
      return;
    }
  }
  QFuture<StepResult> future;
  try {
    future = step.action();
  } catch (...) {
    // Catches what the action throws before it has a future; errors inside the future go to the
    // handlers below.
    noteFailure(*run, name, errorText(std::current_exception()));
    runNext(run);
    return;
  }
  // With the application object as context, the handlers run in its thread, wherever the step's
  // work was done.
  future
      .then(QCoreApplication::instance(),
            [run, name](StepResult error) {
              if (error && !name.isEmpty()) noteFailure(*run, name, *error);
              runNext(run);
            })
      .onFailed(QCoreApplication::instance(),
                [run, name](const std::exception &error) {
                  noteFailure(*run, name, QString::fromUtf8(error.what()));
                  runNext(run);
                })
      .onFailed(QCoreApplication::instance(), [run, name] {
        noteFailure(*run, name, QStringLiteral("unknown error"));
        runNext(run);
      });
}

}  // namespace

std::shared_ptr<Startup> Startup::of(models::SavedGameStore &store, models::PuzzleQueueStore &queue,
                                     FailureHook failStep) {
  std::shared_ptr<Startup> &run = cached();
  // The same two stores get the run already made, finished or not, and failStep is ignored. Other
  // stores replace it.
  if (run && run->store_ == &store && run->queue_ == &queue) return run;
  run.reset(new Startup(store, queue));
  // The run is in the cache before its steps start, so a step that calls of() finds it and starts
  // no second one.
  run->run(std::move(failStep));
  return run;
}

Startup::Startup(models::SavedGameStore &store, models::PuzzleQueueStore &queue)
    : store_(&store), queue_(&queue) {}

void Startup::run(FailureHook failStep) {
  auto state = std::make_shared<Run>();
  state->failStep = std::move(failStep);
  state->promise = std::make_shared<QPromise<StartupOutcome>>();
  state->promise->start();
  // Taken before the first step, since steps that answer at once can carry the chain far before
  // runNext() returns.
  done_ = state->promise->future();
  // Guarded pointers, as a store can be destroyed between two steps; the named steps then fail
  // with "store gone".
  QPointer<models::SavedGameStore> store = store_;
  QPointer<models::PuzzleQueueStore> queue = queue_;
  // The actions hold a plain pointer because a shared one, kept in the run's own steps, would form
  // a cycle and never be freed. The continuations in runNext() keep the run alive meanwhile.
  Run *raw = state.get();
  const auto gone = [] { return ready(QStringLiteral("store gone")); };
  // The order matters: the repair takes both stores after their loading has been tried, the
  // workers start after the repair, and the seeding comes after them.
  state->steps = {
      {QStringLiteral("album"),
       [store, gone] { return store ? fromFileResult(store->load()) : gone(); }},
      {QStringLiteral("games folder"),
       [store, gone, raw]() -> QFuture<StepResult> {
         if (!store) return gone();
         // A folder that takes no writes is told at once, not at the first move.
         const std::optional<util::FailureKind> refused = folderRefusesWrites(store->folder());
         if (!refused) return ready(std::nullopt);
         // An unknown cause leaves storage unset, so the player gets the folder message alone.
         if (*refused != util::FailureKind::other) raw->outcome.storage = *refused;
         return ready(QStringLiteral("the games folder takes no writes: ") + store->folder());
       }},
      {QStringLiteral("queues"),
       [queue, gone] { return queue ? fromFileResult(queue->load()) : gone(); }},
      {QString(),
       [store, queue] {
         // Without its stores this step passes quietly, having no name to fail under.
         if (!store || !queue) return ready(std::nullopt);
         // Its failures are logged under its own name.
         const auto sink = [](const QString &error, const QString &trace, const QString &source) {
           services::ErrorLog::instance().add(
               error, trace.isEmpty() ? std::nullopt : std::optional<QString>(trace), source);
         };
         return models::runDuplicateRepairOnce(*queue, *store,
                                               models::RepairLedger(store->folder()), sink)
             .then([] { return StepResult(); });
       }},
      {QStringLiteral("generators"),
       [queue, gone] {
         if (!queue) return gone();
         queue->startWorkers();
         return ready(std::nullopt);
       }},
      {QStringLiteral("album seed"),
       [store, queue, gone, raw] {
         if (!store || !queue) return gone();
         // An album that could not be read is not empty: seeding waits for a start that
         // reads it.
         if (!store->loaded()) {
           qDebug().noquote() << "startup: album not loaded, no seeding";
           return ready(std::nullopt);
         }
         // Every error fails the step, but only these three kinds also set storage, and with it
         // the message on what the player can do.
         return queue->seedAlbum(*store).then([raw](FileResult result) -> StepResult {
           if (result.ok()) return std::nullopt;
           if (result.kind == util::FailureKind::diskFull ||
               result.kind == util::FailureKind::readOnly ||
               result.kind == util::FailureKind::noPermission)
             raw->outcome.storage = result.kind;
           return result.error;
         });
       }},
      {QStringLiteral("visit count"),
       [] { return models::StorageNote::recordVisit().then([] { return StepResult(); }); }},
      {QStringLiteral("storage note"),
       [raw] {
         // The step's future is completed by this continuation, so the flag is in the outcome
         // before the promise is fulfilled.
         return models::StorageNote::shouldShow().then([raw](bool show) {
           raw->outcome.showStorageNote = show;
           return StepResult();
         });
       }},
  };
  runNext(state);
}

}  // namespace detail

}  // namespace screens
