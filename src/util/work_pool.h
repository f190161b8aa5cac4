#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>

#include <pthread.h>

// Threads whose stacks and numbers are chosen by the work they do, and a pool of them that
// still ends its work when the system can make no thread.
namespace util {

// A thread with a stack of a chosen size. Like std::thread, it throws std::system_error
// when the system cannot make the thread, and is joined before it goes.
class SizedThread {
 public:
  SizedThread() = default;
  // stackBytes 0 takes the system's default.
  SizedThread(std::size_t stackBytes, std::function<void()> body);
  SizedThread(SizedThread &&other) noexcept;
  SizedThread &operator=(SizedThread &&other) noexcept;
  SizedThread(const SizedThread &) = delete;
  SizedThread &operator=(const SizedThread &) = delete;
  ~SizedThread();

  bool joinable() const { return joinable_; }
  void join();

 private:
  pthread_t handle_{};
  bool joinable_ = false;
};

// Runs tasks on at most maxThreads threads, made when tasks wait and ended after expiry
// idle. A task that no thread takes because none could be made waits for the next start
// that makes one, or is run by waitForDone, so waiting always ends.
class WorkPool {
 public:
  WorkPool(int maxThreads, std::size_t stackBytes,
           std::chrono::milliseconds expiry = std::chrono::seconds(30));
  // Waits for every task, queued ones too, then ends the threads.
  ~WorkPool();
  WorkPool(const WorkPool &) = delete;
  WorkPool &operator=(const WorkPool &) = delete;

  void start(std::function<void()> task);
  // Drops the tasks that no thread has taken yet.
  void clear();
  // Until no task is queued or running. Tasks that no thread can take run on the caller.
  void waitForDone();
  // The same within timeout; false when work was still running then.
  bool waitForDone(std::chrono::milliseconds timeout);

  int maxThreadCount() const { return maxThreads_; }
  // Threads alive now.
  int threadCount() const;
  // True while a task of any pool is queued or running.
  static bool anyUnfinished();

 private:
  struct Worker {
    SizedThread thread;
    bool ended = false;
  };

  void work(Worker *self);
  // Runs the first queued task without the lock held; called and returns with it held.
  void runFront(std::unique_lock<std::mutex> &lock);
  bool waitUntil(const std::chrono::steady_clock::time_point *deadline);
  // Takes the ended workers out of workers_, to be joined without the lock.
  std::list<Worker> takeEnded();

  const int maxThreads_;
  const std::size_t stackBytes_;
  const std::chrono::milliseconds expiry_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // workers: a task or the end
  std::condition_variable done_;  // waiters: a task finished or a worker ended
  std::deque<std::function<void()>> queue_;
  std::list<Worker> workers_;
  int alive_ = 0;
  int idle_ = 0;
  int running_ = 0;
  bool stopping_ = false;
  bool warned_ = false;
};

// The pool for the app's work off the user-interface thread that has no pool of its own.
WorkPool &sharedPool();

}  // namespace util
