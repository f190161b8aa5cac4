/*
 * Keeps a pool of puzzle generators busy for the kinds whose bins are short. startWorkers gives
 * each kind a worker; a handshake marks it ready, maybeKickWorker sets it to work, and onResult
 * frees its slot, files the puzzles and looks for the next kind to run. Replies come from worker
 * threads through a gate that posts them to the store's thread, so the lists, counts and waits
 * need no lock of their own. Empty runs, ended workers and failed bin writes each start a growing
 * wait. setWorkerSetup has to come before startWorkers, which reads the salt and the factory.
 */
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <random>

#include "models/puzzle_queue_store.h"
#include "util/off_thread.h"

// The workers of the queue store and their bookkeeping, all on the store's thread.

namespace models {

namespace {

// Counts runs across all kinds, while kMaxPerKind limits the workers of one kind and is checked
// when a sibling timer fires.
constexpr int kMaxActive = 4;
constexpr int kMaxPerKind = 3;
// Checked when results are filed, separately from the desired depth that decides whether a run
// starts.
constexpr int kBinLimit = 60;
constexpr int kSiblingMs = 120000;
constexpr int kFirstBackoffMs = 1000;
constexpr int kLongestBackoffMs = 60000;

void debugLine(const QString &line) { qDebug().noquote() << line; }

int desiredDepth(const PuzzleKind &kind) {
  return sudokuDesiredQueueDepth(code(kind.mapType), code(kind.adjType), code(kind.difficulty));
}

// Real time and QTimers parented to the store.
class QtWorkerClock : public WorkerClock {
 public:
  // Times count from this construction, so they can be compared with each other but not with those
  // of another clock.
  explicit QtWorkerClock(QObject *owner) : owner_(owner) { elapsed_.start(); }
  // The store owns this clock as a member, so it goes before QObject deletes the store's children.
  // Deleting a timer here also takes it off that child list, so it is not deleted twice.
  ~QtWorkerClock() override {
    for (QTimer *timer : timers_) delete timer;
  }
  qint64 nowMs() override { return elapsed_.elapsed(); }
  int startTimer(int ms, std::function<void()> fire) override {
    // Counting up first makes 1 the first id, which leaves 0 free to mean "no timer" in the
    // store's fields.
    const int id = ++lastId_;
    auto *timer = new QTimer(owner_);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, owner_, [this, id, fire = std::move(fire)] {
      // The id is dropped before fire runs, so fire may start or cancel timers freely. The timer
      // is still emitting its signal here, and this lambda lives in that connection, hence
      // deleteLater in cancelTimer instead of delete.
      cancelTimer(id);
      fire();
    });
    timers_.insert(id, timer);
    timer->start(ms);
    return id;
  }
  void cancelTimer(int id) override {
    // take gives null for an unknown id, so cancelling a timer twice, or after it fired, does
    // nothing.
    if (QTimer *timer = timers_.take(id)) timer->deleteLater();
  }

 private:
  QObject *owner_;
  QElapsedTimer elapsed_;
  QHash<int, QTimer *> timers_;
  int lastId_ = 0;
};

}  // namespace

// Lets workers reach the store until it stops them; replies after that touch nothing.
struct PuzzleQueueStore::ReplyGate {
  // Guards store, which worker threads read and stopWorkers clears.
  std::mutex mutex;
  PuzzleQueueStore *store = nullptr;

  template <typename F>
  void post(F &&action) {
    // Held until the post is done: stopWorkers clears store under the same lock, so the pointer
    // cannot go stale between the test and its use.
    std::lock_guard lock(mutex);
    if (store) util::postTo(store, std::forward<F>(action));
  }
};

void PuzzleQueueStore::setWorkerSetup(WorkerSetup setup) { workerSetup_ = std::move(setup); }

WorkerClock &PuzzleQueueStore::clock() {
  if (workerSetup_.clock) return *workerSetup_.clock;
  if (!ownClock_) ownClock_ = std::make_unique<QtWorkerClock>(this);
  return *ownClock_;
}

// Null if the kind has no list yet. The pointer goes stale when another kind is added to workers_,
// and iterators into the list when a worker is added or erased.
std::vector<PuzzleQueueStore::WorkerEntry> *PuzzleQueueStore::workerList(const QString &key) {
  for (auto &[k, list] : workers_)
    if (k == key) return &list;
  return nullptr;
}

std::vector<PuzzleQueueStore::WorkerState> PuzzleQueueStore::workersOf(const QString &key) const {
  std::vector<WorkerState> states;
  for (const auto &[k, list] : workers_)
    if (k == key)
      for (const WorkerEntry &e : list) states.push_back({e.workerId, e.ready, e.busy});
  return states;
}

void PuzzleQueueStore::startWorkers() {
  if (disposed_) return;
  // The salt is drawn with the gate, once per start, and all workers of that start share it.
  // Calling this again while running keeps both.
  if (!gate_) {
    gate_ = std::make_shared<ReplyGate>();
    gate_->store = this;
    if (workerSetup_.randomSalt) {
      std::random_device device;
      salt_ = device();
    } else {
      salt_ = workerSetup_.seedSalt;
    }
  }
  for (const PuzzleKind &kind : allCombos()) {
    const QString key = kind.key();
    // A list that exists but is empty also counts: its worker ended and a timer will bring the
    // replacement.
    if (workerList(key)) continue;
    workers_.emplace_back(key, std::vector<WorkerEntry>{});
    spawnWorker(kind);
  }
}

void PuzzleQueueStore::spawnWorker(const PuzzleKind &kind) {
  if (!gate_) return;
  // Ids go on counting across stops and starts, so an id is not reused for a later worker.
  QueueWorkerConfig config{nextWorkerId_++, kind.mapType, kind.adjType,
                           kind.difficulty, salt_,        workerSetup_.startDelayMs};
  std::weak_ptr<ReplyGate> weak = gate_;
  // The gate of this start: a reply reaching a later start, or none, is ignored.
  auto guarded = [this, weak](auto action) {
    // Runs on the worker's thread. It holds the gate weakly, so a callback that outlives the store
    // finds no gate and does not touch the store.
    return [this, weak, action](auto... args) {
      if (std::shared_ptr<ReplyGate> gate = weak.lock()) {
        gate->post([this, weak, action, args...]() mutable {
          // Back on the store's thread, where the workers may have been stopped after the reply
          // was posted.
          if (!gate_) return;
          // Taking the gate's lock orders this thread after the worker's post, for tools
          // that cannot see the event queue hand the reply over.
          { std::lock_guard order(gate_->mutex); }
          // With a stop and a new start in between, gate_ is set but is another gate, so the old
          // reply is dropped.
          std::shared_ptr<ReplyGate> current = weak.lock();
          if (!current || current != gate_) return;
          action(this, std::move(args)...);
        });
      }
    };
  };
  QueueWorkerReplies replies;
  replies.handshake = guarded([kind](PuzzleQueueStore *s, int id) { s->onHandshake(id, kind); });
  replies.result = guarded([kind](PuzzleQueueStore *s, int id, std::vector<HarvestedPuzzle> p) {
    s->onResult(id, kind, std::move(p));
  });
  replies.ended = guarded([kind](PuzzleQueueStore *s, int id) { s->onEnded(id, kind); });
  const QueueWorkerFactory factory = workerSetup_.factory ? workerSetup_.factory : threadWorkers();
  WorkerEntry entry;
  entry.workerId = config.workerId;
  entry.worker = factory(config, std::move(replies));
  const QString key = kind.key();
  std::vector<WorkerEntry> *list = workerList(key);
  if (!list) list = &workers_.emplace_back(key, std::vector<WorkerEntry>{}).second;
  list->push_back(std::move(entry));
}

// Starts at most one run for the kind, and none if a test fails. With a desired depth of 5, for
// example, a bin of 4 passes and a bin of 5 does not. wanted lifts the wait for failed writes, but
// not the limit on active runs or the kind's own wait.
void PuzzleQueueStore::maybeKickWorker(const PuzzleKind &kind, bool wanted) {
  if (!gate_ || activeWorkers_ >= kMaxActive) return;
  const int desired = desiredDepth(kind);
  const int depthNow = depth(kind.mapType, kind.adjType, kind.difficulty);
  if (depthNow >= desired) return;
  const qint64 now = clock().nowMs();
  if (now < notBefore_[static_cast<size_t>(kind.position())]) return;
  // Puzzles that cannot be kept are made only for a player who waits for them.
  if (!wanted && now < persistNotBefore_) return;
  const QString key = kind.key();
  std::vector<WorkerEntry> *list = workerList(key);
  if (!list) return;
  auto idle = std::find_if(list->begin(), list->end(),
                           [](const WorkerEntry &e) { return !e.busy && e.ready; });
  if (idle == list->end()) return;
  // The count and the busy flag change together; onResult and onEnded take both back.
  ++activeWorkers_;
  idle->busy = true;
  idle->worker->generate();
  debugLine(QStringLiteral("queue %1: generating (depth %2/%3, workers %4, active %5)")
                .arg(key)
                .arg(depthNow)
                .arg(desired)
                .arg(list->size())
                .arg(activeWorkers_));
  if (idle->siblingTimer) clock().cancelTimer(idle->siblingTimer);
  // The timer looks the worker up by id, since the list may have changed or moved by the time it
  // fires.
  const int id = idle->workerId;
  idle->siblingTimer = clock().startTimer(kSiblingMs, [this, kind, key, id] {
    std::vector<WorkerEntry> *workers = workerList(key);
    if (!workers) return;
    auto it = std::find_if(workers->begin(), workers->end(),
                           [id](const WorkerEntry &e) { return e.workerId == id; });
    if (it == workers->end()) return;
    it->siblingTimer = 0;
    // A run still going after two minutes gets its kind one more worker, up to three. The timer is
    // not started again for the same run, so a third comes from a later run or from the sibling's
    // own long run. spawnWorker may move the list, so nothing uses it afterwards.
    if (!it->busy || workers->size() >= static_cast<size_t>(kMaxPerKind)) return;
    debugLine(
        QStringLiteral("queue %1: spawning sibling (%2/3)").arg(key).arg(workers->size() + 1));
    spawnWorker(kind);
  });
}

void PuzzleQueueStore::kickPendingWorkers() {
  const auto &kinds = allCombos();
  // Each pass starts one kind further on, so the same kinds do not always get the free slots
  // first. With kickStart_ at 39 the order is 39, 0, 1 and so on, and the next pass starts at 0.
  for (int i = 0; i < 40 && activeWorkers_ < kMaxActive; ++i)
    maybeKickWorker(kinds[static_cast<size_t>((i + kickStart_) % 40)]);
  kickStart_ = (kickStart_ + 1) % 40;
}

void PuzzleQueueStore::onHandshake(int workerId, const PuzzleKind &kind) {
  std::vector<WorkerEntry> *list = workerList(kind.key());
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(),
                         [workerId](const WorkerEntry &e) { return e.workerId == workerId; });
  if (it == list->end()) return;
  it->ready = true;
  // Tries all kinds, since the slot may go to another kind that is short.
  kickPendingWorkers();
}

void PuzzleQueueStore::onResult(int workerId, const PuzzleKind &kind,
                                std::vector<HarvestedPuzzle> puzzles) {
  const QString key = kind.key();
  if (std::vector<WorkerEntry> *list = workerList(key)) {
    auto it = std::find_if(list->begin(), list->end(),
                           [workerId](const WorkerEntry &e) { return e.workerId == workerId; });
    if (it != list->end()) {
      it->busy = false;
      if (it->siblingTimer) clock().cancelTimer(it->siblingTimer);
      it->siblingTimer = 0;
    }
  }
  activeWorkers_ = std::clamp(activeWorkers_ - 1, 0, kMaxActive);
  std::vector<QString> written;
  int kept = 0;
  for (HarvestedPuzzle &puzzle : puzzles) {
    // A run can yield puzzles of other difficulties than its kind's, so each goes to the bin of
    // its own difficulty. Indices outside 0 to 9 are dropped.
    if (puzzle.difficultyIndex < 0 || puzzle.difficultyIndex > 9) continue;
    PuzzleQueueEntry entry{std::move(puzzle.bytes), puzzle.colorMap, kind.mapType, kind.adjType,
                           difficultyFromCode(puzzle.difficultyIndex)};
    const QString binKey = entry.kindKey();
    std::vector<PuzzleQueueEntry> &bin = binFor(binKey);
    // A bin of 59 takes one more puzzle; at 60 the puzzle is dropped and not counted as kept.
    if (bin.size() >= static_cast<size_t>(kBinLimit)) continue;
    bin.push_back(std::move(entry));
    persistQueue(binKey);
    ++kept;
  }
  if (kept > 0) emit changed();
  // A run that gave nothing makes its kind wait before the next; one that gave puzzles
  // ends the wait.
  const size_t at = static_cast<size_t>(kind.position());
  // Tests what the run gave, not what was kept: puzzles dropped because of full bins still end the
  // wait.
  if (puzzles.empty()) {
    backOff(kind);
  } else {
    backoffMs_[at] = 0;
    // A wait timer still running is left alone; when it fires it clears these zeros again and
    // kicks the workers.
    notBefore_[at] = 0;
  }
  debugLine(QStringLiteral("queue %1: harvested %2 buckets, kept %3 (target bin depth %4)")
                .arg(key)
                .arg(puzzles.size())
                .arg(kept)
                .arg(depth(kind.mapType, kind.adjType, kind.difficulty)));
  // Comes before the kick, while the worker that just finished counts as idle.
  pruneIdleWorkers(key);
  // While bin writes fail, what this result's writes give decides when work goes on.
  if (kept > 0 && !failingBins_.empty()) {
    // notePersisted releases this after a good write if no wait is running; otherwise the end of
    // the wait does.
    kickHeld_ = true;
    return;
  }
  kickPendingWorkers();
}

void PuzzleQueueStore::backOff(const PuzzleKind &kind) {
  const size_t at = static_cast<size_t>(kind.position());
  // Failures in a row wait 1, 2, 4, 8, 16 and 32 seconds, then 60, as doubling 32000 passes the
  // limit.
  backoffMs_[at] =
      backoffMs_[at] == 0 ? kFirstBackoffMs : std::min(backoffMs_[at] * 2, kLongestBackoffMs);
  notBefore_[at] = clock().nowMs() + backoffMs_[at];
  // Without this the timer of an earlier, shorter wait would end the new one too soon.
  if (backoffTimer_[at]) clock().cancelTimer(backoffTimer_[at]);
  backoffTimer_[at] = clock().startTimer(backoffMs_[at], [this, at] {
    // The timer ends the wait, also when it fires a little early.
    backoffTimer_[at] = 0;
    notBefore_[at] = 0;
    kickPendingWorkers();
  });
}

void PuzzleQueueStore::notePersisted(const QString &key, const FileResult &result) {
  if (result.ok()) {
    // The wait ends when the last failing bin is written. With two bins failing, a good write of
    // the first leaves the wait in place.
    if (failingBins_.erase(key) > 0 && failingBins_.empty()) {
      debugLine(QStringLiteral("PuzzleQueueStore: queue files written again, after %1 failed "
                               "writes")
                    .arg(failedWrites_));
      failedWrites_ = 0;
      persistBackoffMs_ = 0;
      persistNotBefore_ = 0;
      if (persistTimer_) clock().cancelTimer(persistTimer_);
      persistTimer_ = 0;
    }
    if (kickHeld_ && !persistTimer_) {
      kickHeld_ = false;
      kickPendingWorkers();
    }
    return;
  }
  // One line for a run of failures, whichever bins they hit.
  if (failingBins_.empty())
    debugLine(QStringLiteral("PuzzleQueueStore: persisting queue %1 failed: %2")
                  .arg(key, result.error));
  // A bin that fails twice is in the set once but adds two to failedWrites_.
  failingBins_.insert(key);
  ++failedWrites_;
  // Writes that fail during a wait, of what was made before it, do not make it longer.
  if (persistTimer_ || !gate_) return;
  persistBackoffMs_ = persistBackoffMs_ == 0 ? kFirstBackoffMs
                                             : std::min(persistBackoffMs_ * 2, kLongestBackoffMs);
  persistNotBefore_ = clock().nowMs() + persistBackoffMs_;
  persistTimer_ = clock().startTimer(persistBackoffMs_, [this] {
    // The timer ends the wait, also when it fires a little early.
    persistTimer_ = 0;
    // failingBins_ and the wait's length stay as they are, so the next failed write doubles the
    // wait.
    persistNotBefore_ = 0;
    kickHeld_ = false;
    kickPendingWorkers();
  });
}

void PuzzleQueueStore::onEnded(int workerId, const PuzzleKind &kind) {
  const QString key = kind.key();
  std::vector<WorkerEntry> *list = workerList(key);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(),
                         [workerId](const WorkerEntry &e) { return e.workerId == workerId; });
  if (it == list->end()) return;
  // A worker that ends during a run sends no result to free its slot, so it is freed here.
  if (it->busy) activeWorkers_ = std::clamp(activeWorkers_ - 1, 0, kMaxActive);
  if (it->siblingTimer) clock().cancelTimer(it->siblingTimer);
  // Taken out before the erase, so the worker outlives its list entry until it is joined.
  std::unique_ptr<QueueWorker> ended = std::move(it->worker);
  list->erase(it);
  ended->join();
  // Its replacement comes after the kind's wait, which grows with every failure.
  backOff(kind);
  const size_t at = static_cast<size_t>(kind.position());
  clock().startTimer(backoffMs_[at], [this, kind, gate = std::weak_ptr<ReplyGate>(gate_)] {
    // This timer's id is not kept, so stopWorkers cannot cancel it and the gate decides instead.
    // After a stop without a new start both sides are null and equal, which is why gate_ is tested
    // as well.
    if (gate.lock() != gate_ || !gate_) return;
    spawnWorker(kind);
  });
  kickPendingWorkers();
}

void PuzzleQueueStore::pruneIdleWorkers(const QString &key) {
  std::vector<WorkerEntry> *list = workerList(key);
  if (!list || list->size() <= 1) return;
  int idle = 0;
  std::vector<std::unique_ptr<QueueWorker>> stopped;
  for (auto it = list->begin(); it != list->end();) {
    // A worker without its handshake is still starting and is neither counted nor stopped.
    if (it->busy || !it->ready) {
      ++it;
      continue;
    }
    // The oldest idle worker stays: of one busy and two idle workers, the second idle one is
    // stopped.
    if (++idle == 1) {
      ++it;
      continue;
    }
    if (it->siblingTimer) clock().cancelTimer(it->siblingTimer);
    it->worker->stop();
    stopped.push_back(std::move(it->worker));
    it = list->erase(it);
  }
  // Joined after all have been told to stop, so their shutdowns overlap.
  for (auto &worker : stopped) worker->join();
  if (idle >= 2)
    debugLine(QStringLiteral("queue %1: pruned to 1 idle worker (had %2)").arg(key).arg(idle));
}

void PuzzleQueueStore::stopWorkers() {
  if (gate_) {
    // Closes the gate before any join. The lock ends with this block, because a worker waiting for
    // it inside post could otherwise never finish and the join would hang.
    std::lock_guard lock(gate_->mutex);
    gate_->store = nullptr;
  }
  // Replies already posted see the null gate_ and do nothing.
  gate_.reset();
  for (auto &[key, list] : workers_) {
    for (WorkerEntry &e : list) {
      if (e.siblingTimer) clock().cancelTimer(e.siblingTimer);
      e.worker->stop();
    }
  }
  for (auto &[key, list] : workers_)
    for (WorkerEntry &e : list) e.worker->join();
  workers_.clear();
  for (int &timer : backoffTimer_) {
    if (timer) clock().cancelTimer(timer);
    timer = 0;
  }
  if (persistTimer_) clock().cancelTimer(persistTimer_);
  persistTimer_ = 0;
  kickHeld_ = false;
  // Runs cut short by the stop send no result that would count them down.
  activeWorkers_ = 0;
}

}  // namespace models
