/*
 * Serialises the operations that replace, store or close the open game, and keeps the album's path
 * beside it. Queued calls become tasks that runNext starts one at a time, each continuing when the
 * future of the previous one ends. Opening and leaving settle the game, write it back, and change
 * openGame_ only after that write succeeded. Navigation calls skip the queue and change the path
 * at once, some of them without a notification. Each change of the open game through the queue
 * also moves the generation and its key.
 */
#include "models/album_session.h"

#include <QPromise>
#include <QFuture>

#include <utility>

namespace models {

namespace {

QFuture<FileResult> finished(FileResult result = {}) {
  return QtFuture::makeReadyFuture(std::move(result));
}

void finish(const std::shared_ptr<QPromise<FileResult>> &promise, FileResult result) {
  promise->addResult(std::move(result));
  promise->finish();
}

QString keyFor(int generation) { return QStringLiteral("game %1").arg(generation); }

}  // namespace

AlbumSession::AlbumSession(AlbumSteps steps, QObject *parent)
    : QObject(parent), steps_(std::move(steps)), gameKey_(keyFor(0)) {
  if (!steps_.writeBackTo) steps_.writeBackTo = [](const SavedGamePtr &) { return finished(); };
  if (!steps_.recordFor) steps_.recordFor = [](const SavedGamePtr &game) { return game; };
  if (!steps_.loadInto) steps_.loadInto = [](const SavedGamePtr &) { return true; };
  if (!steps_.stopGenerating) steps_.stopGenerating = [] { return QtFuture::makeReadyFuture(); };
}

AlbumSession::~AlbumSession() {
  // Set first, so that nothing triggered by the finishing promises emits changed(). Queued callers
  // get a failure result, where a promise destroyed unfinished would leave them a cancelled
  // future.
  disposed_ = true;
  for (Queued &queued : queue_) finish(queued.promise, {QStringLiteral("album session ended")});
  queue_.clear();
  for (auto &waiter : drainWaiters_) waiter->finish();
}

// --- the queue

QFuture<FileResult> AlbumSession::enqueue(Task task) {
  // Shared because a QPromise can only be moved, while the result and the cancel handler in
  // runNext both need it.
  auto promise = std::make_shared<QPromise<FileResult>>();
  promise->start();
  QFuture<FileResult> future = promise->future();
  queue_.push_back({std::move(task), std::move(promise)});
  // On an idle session the task starts inside this call, before the caller has its future.
  if (!running_) runNext();
  return future;
}

void AlbumSession::runNext() {
  while (!queue_.empty() && disposed_) {
    finish(queue_.front().promise, {QStringLiteral("album session disposed")});
    queue_.pop_front();
  }
  if (queue_.empty()) {
    running_ = false;
    // The list is taken out and running_ cleared before anyone is told, because a waiter may react
    // by queueing an operation or calling drained() again.
    std::vector<std::shared_ptr<QPromise<void>>> waiters = std::move(drainWaiters_);
    drainWaiters_.clear();
    for (auto &waiter : waiters) waiter->finish();
    return;
  }
  // Set before the task is called, so an operation queued from inside a step waits its turn.
  running_ = true;
  Queued queued = std::move(queue_.front());
  queue_.pop_front();
  // A step whose future is cancelled (its owner went away) fails this operation only.
  queued.task()
      .then(this,
            [this, promise = queued.promise](FileResult result) {
              // The result goes out while running_ is still true; an operation the caller queues
              // in response joins the end of the queue.
              finish(promise, std::move(result));
              runNext();
            })
      .onCanceled(this, [this, promise = queued.promise] {
        finish(promise, {QStringLiteral("album operation cancelled")});
        runNext();
      });
}

// Waiters are released when the queue is empty, so operations added during the wait delay them
// too.
QFuture<void> AlbumSession::drained() {
  if (!running_) return QtFuture::makeReadyFuture();
  auto waiter = std::make_shared<QPromise<void>>();
  waiter->start();
  drainWaiters_.push_back(waiter);
  return waiter->future();
}

QFuture<FileResult> AlbumSession::open(SavedGamePtr game) {
  return enqueue([this, game = std::move(game)] { return runOpen(game); });
}

QFuture<FileResult> AlbumSession::leave() {
  return enqueue([this] { return runLeave(); });
}

QFuture<FileResult> AlbumSession::forget(const QString &uuid) {
  return enqueue([this, uuid] { return runForget(uuid); });
}

QFuture<FileResult> AlbumSession::writeBack() {
  return enqueue([this] { return runWriteBack(); });
}

// --- queued operations

QFuture<FileResult> AlbumSession::runOpen(const SavedGamePtr &game) {
  if (!game) return finished({QStringLiteral("no game to open")});
  // Reopening the open game succeeds without a write, a load or a new generation, even when
  // another record with the same uuid is passed.
  if (openGame_ && (openGame_ == game || openGame_->uuid == game->uuid)) return finished();
  auto promise = std::make_shared<QPromise<FileResult>>();
  promise->start();
  QFuture<FileResult> future = promise->future();
  // The engine must be free of generation before records are checked, written or loaded.
  steps_.stopGenerating().then(this, [this, game, promise] {
    // The new game is checked before the open one is settled or written.
    SavedGamePtr record = steps_.recordFor(game);
    if (!record) {
      finish(promise, {QStringLiteral("game %1 cannot be loaded").arg(game->uuid),
                       util::FailureKind::unreadable});
      return;
    }
    // Used by both ways to the engine: directly when no game is open, or after the old game's
    // write succeeded.
    const auto load = [this, record, promise] {
      if (!steps_.loadInto(record)) {
        finish(promise, {QStringLiteral("game %1 cannot be loaded").arg(record->uuid),
                         util::FailureKind::unreadable});
        return;
      }
      // The game and its key change before notify(), so listeners see the two together, and the
      // caller's future finishes last.
      openGame_ = record;
      nextGeneration();
      notify();
      finish(promise, {});
    };
    if (!openGame_) {
      load();
      return;
    }
    runSettle();
    steps_.writeBackTo(openGame_).then(this, [this, promise, load](FileResult written) {
      if (!written.ok()) {
        // The open game stays open and in play; the next try writes it again.
        runResume();
        finish(promise, std::move(written));
        return;
      }
      load();
    });
  });
  return future;
}

// The path stays where it is; only the open game and its generation change, and neither does when
// the write fails.
QFuture<FileResult> AlbumSession::runLeave() {
  if (!openGame_) return finished();
  runSettle();
  return steps_.writeBackTo(openGame_).then(this, [this](FileResult written) {
    if (!written.ok()) {
      runResume();
      return written;
    }
    openGame_.reset();
    nextGeneration();
    notify();
    return written;
  });
}

// Runs neither settle nor resume, so play is not interrupted.
QFuture<FileResult> AlbumSession::runWriteBack() {
  if (!openGame_) return finished();
  return steps_.writeBackTo(openGame_);
}

// Drops the game without writing it back, which would store a game that is being forgotten. A game
// merely shown as a slide moves the path up to its list but keeps the generation.
QFuture<FileResult> AlbumSession::runForget(const QString &uuid) {
  const bool isOpen = openGame_ && openGame_->uuid == uuid;
  const bool isSlide = path_.slide() == uuid;
  if (!isOpen && !isSlide) return finished();
  if (isOpen) {
    openGame_.reset();
    nextGeneration();
  }
  if (isSlide) path_ = path_.upTo(AlbumLevel::difficulty);
  notify();
  return finished();
}

// --- immediate operations

void AlbumSession::goTo(const AlbumPath &path, const std::optional<QString> &scrollTo) {
  if (path == path_ && scrollTo == scrollTo_) return;
  path_ = path;
  scrollTo_ = scrollTo;
  notify();
}

void AlbumSession::setSlide(const QString &uuid) {
  // Without a difficulty there is no list to hold the slide, so the call does nothing. No
  // notification is sent.
  if (path_.difficulty()) path_ = path_.withSlide(uuid);
}

void AlbumSession::dropSlide() {
  if (!path_.slide()) return;
  // Read before the path loses it, so the list knows which game to scroll to.
  scrollTo_ = path_.slide();
  path_ = path_.upTo(AlbumLevel::difficulty);
}

void AlbumSession::alignToGame() {
  if (!openGame_) return;
  path_ = AlbumPath(openGame_->mapType, openGame_->adjType, openGame_->difficulty, openGame_->uuid);
}

// Moves the path one level above what was removed: from a slide, removed(difficulty) leads to the
// variant and clears scrollTo_, while removed(slide) leads to the list and keeps it. Home has no
// level above it, and a path that ends higher is unaffected.
void AlbumSession::removed(AlbumLevel level) {
  if (level == AlbumLevel::home || path_.level() < level) return;
  path_ = path_.upTo(static_cast<AlbumLevel>(static_cast<int>(level) - 1));
  if (!path_.difficulty()) scrollTo_.reset();
  notify();
}

// Swaps the record without settling, writing, a new generation or a notification, so the page key
// stays the same.
void AlbumSession::adopt(SavedGamePtr game) { openGame_ = std::move(game); }

int AlbumSession::setSettle(std::function<void()> settle, std::function<void()> resume) {
  settle_ = std::move(settle);
  resume_ = std::move(resume);
  // If one page gets token 1 and the next one token 2, a late clearSettle(1) leaves the newer
  // steps in place.
  return ++settleToken_;
}

void AlbumSession::clearSettle(int token) {
  if (token != settleToken_) return;
  settle_ = nullptr;
  resume_ = nullptr;
}

// An operation already running goes on to its end; the queue is failed the next time runNext is
// entered.
void AlbumSession::dispose() { disposed_ = true; }

void AlbumSession::runSettle() {
  if (settle_) settle_();
}

void AlbumSession::runResume() {
  if (resume_) resume_();
}

void AlbumSession::nextGeneration() {
  ++generation_;
  gameKey_ = keyFor(generation_);
}

void AlbumSession::notify() {
  if (!disposed_) emit changed();
}

}  // namespace models
