/*
 * Starts POSIX threads with a chosen stack size and runs queued tasks on a bounded number of them.
 * start() queues a task and adds a thread when the idle ones cannot cover the queue; each thread
 * loops in work() until it has idled for the expiry time or the pool stops. The queue, the
 * counters and the worker list are guarded by mutex_, which is released while a task runs. A
 * thread cannot join itself, so it marks its Worker as ended, and a later start() or the
 * destructor joins it.
 */
#include "util/work_pool.h"

#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <limits.h>
#include <memory>
#include <system_error>
#include <utility>

namespace util {

namespace {

void *runBody(void *given) {
  // Takes over the function the constructor allocated, and frees it when the thread's work is
  // done.
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()> *>(given));
  (*body)();
  return nullptr;
}

}  // namespace

SizedThread::SizedThread(std::size_t stackBytes, std::function<void()> body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int code = 0;
  if (stackBytes > 0)
    code = pthread_attr_setstacksize(&attributes,
                                     std::max<std::size_t>(stackBytes, PTHREAD_STACK_MIN));
  auto *given = new std::function<void()>(std::move(body));
  if (code == 0) code = pthread_create(&handle_, &attributes, runBody, given);
  pthread_attr_destroy(&attributes);
  // runBody never ran, so the function is still owned here. The pthread calls return their error
  // code instead of setting errno, which is why code is passed on.
  if (code != 0) {
    delete given;
    throw std::system_error(code, std::generic_category(), "cannot start a thread");
  }
  joinable_ = true;
}

SizedThread::SizedThread(SizedThread &&other) noexcept
    : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)) {}

SizedThread &SizedThread::operator=(SizedThread &&other) noexcept {
  if (this != &other) {
    // Waits for the thread held so far to end; overwriting its handle would leave it unjoinable.
    join();
    handle_ = other.handle_;
    joinable_ = std::exchange(other.joinable_, false);
  }
  return *this;
}

SizedThread::~SizedThread() { join(); }

void SizedThread::join() {
  if (!joinable_) return;
  pthread_join(handle_, nullptr);
  joinable_ = false;
}

namespace {

// Tasks queued or running in every pool of the process.
std::atomic<int> unfinishedTasks{0};

}  // namespace

bool WorkPool::anyUnfinished() { return unfinishedTasks.load() > 0; }

WorkPool::WorkPool(int maxThreads, std::size_t stackBytes, std::chrono::milliseconds expiry)
    : maxThreads_(std::max(maxThreads, 1)), stackBytes_(stackBytes), expiry_(expiry) {}

WorkPool::~WorkPool() {
  waitForDone();
  std::list<Worker> all;
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    done_.wait(lock, [this] { return alive_ == 0; });
    all.swap(workers_);
  }
  // These threads have left the work loop but may still be returning; joining them makes sure none
  // is left when the members go.
  for (Worker &worker : all) worker.thread.join();
}

std::list<WorkPool::Worker> WorkPool::takeEnded() {
  std::list<Worker> ended;
  for (auto it = workers_.begin(); it != workers_.end();) {
    auto next = std::next(it);
    if (it->ended) ended.splice(ended.end(), workers_, it);
    it = next;
  }
  return ended;
}

void WorkPool::start(std::function<void()> task) {
  std::list<Worker> ended;
  {
    std::lock_guard lock(mutex_);
    ended = takeEnded();
    queue_.push_back(std::move(task));
    ++unfinishedTasks;
    // An idle thread counts as idle until it really wakes, so the queue's length is compared, not
    // just whether anyone idles. With one idle thread, two quick starts give 1 > 1, no new thread,
    // then 2 > 1, a second one.
    if (static_cast<int>(queue_.size()) > idle_ && alive_ < maxThreads_) {
      Worker &worker = workers_.emplace_back();
      try {
        // List nodes do not move, so the thread can keep this reference. Its first step is to take
        // mutex_, held here, so it sees thread and alive_ already set.
        worker.thread = SizedThread(stackBytes_, [this, &worker] { work(&worker); });
        ++alive_;
      } catch (const std::system_error &error) {
        workers_.pop_back();
        // The task waits for a thread that a later start makes, or for waitForDone.
        if (!warned_) qWarning("Work pool: %s", error.what());
        warned_ = true;
      }
    }
    wake_.notify_one();
  }
  for (Worker &worker : ended) worker.thread.join();
}

void WorkPool::clear() {
  // Declared before the lock so that it is destroyed after the unlock: the captures' destructors
  // run without the mutex.
  std::deque<std::function<void()>> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(queue_);
  unfinishedTasks -= static_cast<int>(dropped.size());
  if (running_ == 0) done_.notify_all();
}

void WorkPool::waitForDone() { waitUntil(nullptr); }

bool WorkPool::waitForDone(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  return waitUntil(&deadline);
}

bool WorkPool::waitUntil(const std::chrono::steady_clock::time_point *deadline) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty() && running_ == 0) return true;
    if (!queue_.empty() && alive_ == 0) {
      // No thread will take it.
      runFront(lock);
      continue;
    }
    if (!deadline) {
      done_.wait(lock);
    } else if (done_.wait_until(lock, *deadline) == std::cv_status::timeout) {
      // Checked once more, since the last task may have ended just as the time ran out.
      return queue_.empty() && running_ == 0;
    }
  }
}

void WorkPool::runFront(std::unique_lock<std::mutex> &lock) {
  std::function<void()> task = std::move(queue_.front());
  queue_.pop_front();
  // Raised before the unlock, so a waiter never sees the task as neither queued nor running.
  ++running_;
  lock.unlock();
  task();
  // The task's captures go before the lock is taken again.
  task = nullptr;
  // Lowered before running_, so once a wait on this pool returns, its finished tasks no longer
  // count in anyUnfinished().
  --unfinishedTasks;
  lock.lock();
  --running_;
}

int WorkPool::threadCount() const {
  std::lock_guard lock(mutex_);
  return alive_;
}

void WorkPool::work(Worker *self) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!queue_.empty()) {
      runFront(lock);
      if (queue_.empty() && running_ == 0) done_.notify_all();
      continue;
    }
    if (stopping_) break;
    ++idle_;
    const bool woken =
        wake_.wait_for(lock, expiry_, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    // False means the expiry passed with no task and no stop; the lock is held again, so no task
    // can slip in before alive_ drops.
    if (!woken) break;
  }
  --alive_;
  self->ended = true;
  done_.notify_all();
}

WorkPool &sharedPool() {
  // Reading the album, the queues and pictures: a few threads keep them off the
  // user-interface thread; more only take memory.
  static WorkPool pool(std::clamp(QThread::idealThreadCount(), 1, 4), 0);
  return pool;
}

}  // namespace util
