#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "puzzle/game/puzzle_engine.h"
#include "puzzle/binding/puzzle_ffi.h"

namespace puzzle {

// One generation: the worker thread fills the instance, then the user-interface thread
// sees `done`, joins the worker and takes the result. Joining is what hands the worker's
// writes over, so nothing else needs a lock.
class GenerationJob {
 public:
  QPointer<PuzzleEngine> engine;
  std::shared_ptr<PuzzleFFI> instance;
  QPromise<bool> promise;
  std::thread worker;
  std::atomic<bool> done{false};
  std::optional<std::vector<int>> colors;
  std::optional<QString> error;

  // The worker keeps the job alive; if it holds the last reference it cannot join itself.
  ~GenerationJob() {
    if (worker.joinable()) worker.detach();
  }
  void finish();
};

namespace {

constexpr int kPollMs = 10;

std::optional<std::vector<int>> generateOnWorker(uintptr_t address, SudokuMapType map,
                                                 SudokuAdjType adj, SudokuDifficulty difficulty) {
  PuzzleFFI borrowed = PuzzleFFI::fromAddress(address);
  if (!borrowed.generate(map, adj, difficulty)) return std::nullopt;
  return borrowed.getColorMap();
}

GenerationHooks withDefaults(GenerationHooks hooks) {
  if (!hooks.makeInstance) hooks.makeInstance = [] { return std::make_shared<PuzzleFFI>(); };
  if (!hooks.work) hooks.work = generateOnWorker;
  return hooks;
}

QFuture<bool> finishedWith(bool value) {
  QPromise<bool> promise;
  promise.start();
  promise.addResult(value);
  promise.finish();
  return promise.future();
}

void startWorker(const std::shared_ptr<GenerationJob> &job, const GenerationHooks::Work &work,
                 SudokuMapType map, SudokuAdjType adj, SudokuDifficulty difficulty) {
  const uintptr_t address = job->instance->address();
  try {
    job->worker = std::thread([job, work, address, map, adj, difficulty] {
      try {
        job->colors = work(address, map, adj, difficulty);
      } catch (const std::exception &error) {
        job->colors.reset();
        job->error = QString::fromUtf8(error.what());
      } catch (...) {
        job->colors.reset();
        job->error = QStringLiteral("unknown error");
      }
      job->done.store(true, std::memory_order_release);
    });
  } catch (const std::system_error &error) {
    // A worker that cannot run is a failed generation.
    job->error = QString::fromUtf8(error.what());
    job->done.store(true, std::memory_order_release);
  }
}

// Polls from the user-interface thread until the worker is done, then finishes the job.
void watch(const std::shared_ptr<GenerationJob> &job) {
  auto *timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(kPollMs);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, job] {
    if (!job->done.load(std::memory_order_acquire)) return;
    timer->stop();
    timer->deleteLater();
    job->worker.join();
    job->finish();
  });
  timer->start();
}

}  // namespace

void GenerationJob::finish() {
  if (error) qDebug().noquote() << "Generation isolate error: " + *error;
  PuzzleEngine *target = engine.data();
  // An engine that went away meanwhile must not see the result: the instance is freed here.
  if (!target || target->disposed_) {
    instance->dispose();
    promise.addResult(false);
    promise.finish();
    return;
  }
  target->pendingFfi_.reset();
  const bool success = colors.has_value() && !target->generationCancelled_;
  std::exception_ptr failure;
  try {
    if (success) {
      target->_adoptGenerated(instance, *colors);
    } else {
      instance->dispose();
    }
  } catch (...) {
    // Nothing may leave the timer's slot: the awaiting caller gets the error instead.
    if (target->ffi_ != instance) instance->dispose();
    failure = std::current_exception();
  }
  target->generating_ = false;
  target->notifyListeners();
  if (failure) {
    promise.setException(failure);
  } else {
    promise.addResult(success);
  }
  promise.finish();
}

QFuture<bool> PuzzleEngine::generateNewPuzzle(SudokuMapType map, SudokuAdjType adj,
                                              SudokuDifficulty difficulty, GenerationHooks hooks) {
  if (generating_ || disposed_) return finishedWith(false);
  generating_ = true;
  generationCancelled_ = false;
  notifyListeners();
  auto job = std::make_shared<GenerationJob>();
  job->engine = this;
  job->promise.start();
  QFuture<bool> future = job->promise.future();
  try {
    hooks = withDefaults(std::move(hooks));
    setPuzzleKind(map, adj, difficulty);
    if (ffi_) {
      ffi_->dispose();
      ffi_.reset();
    }
    job->instance = hooks.makeInstance();
    pendingFfi_ = job->instance;
    startWorker(job, hooks.work, map, adj, difficulty);
  } catch (...) {
    if (job->instance) job->instance->dispose();
    pendingFfi_.reset();
    generating_ = false;
    notifyListeners();
    throw;
  }
  watch(job);
  return future;
}

void PuzzleEngine::cancelGeneration() {
  if (!generating_) return;
  generationCancelled_ = true;
  if (pendingFfi_) pendingFfi_->cancel();
}

void PuzzleEngine::_adoptGenerated(const std::shared_ptr<PuzzleFFI> &instance,
                                   const std::vector<int> &colors) {
  instance->setupLoaded(mapType_, adjType_);
  // A game loaded while the worker ran is replaced, so its instance is released here. What
  // was on screen belongs to the previous puzzle, as after a load.
  _startPuzzle(instance, {});
  colorMap_ = colors;
}

}  // namespace puzzle
