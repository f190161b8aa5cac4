/*
 * Runs puzzle harvests on a thread of its own, one for each counted request, and hands the results
 * to the reply callbacks. The mutex guards the request count, the stop flag and the pointer to the
 * busy engine, through which join() cancels from another thread. A stop ends the loop before its
 * next request and drops the batch in hand.
 */
#include "models/queue_worker.h"

#include <chrono>

namespace models {

namespace detail {

// Spreads the workers' seeds apart: id 2 with salt 0 starts at 200007.
uint32_t firstSeed(int workerId, uint32_t salt) {
  return static_cast<uint32_t>(workerId) * 100003u + 1u + salt;
}

uint32_t nextSeed(uint32_t seed) { return (seed + 0x9E3779B9u) & 0x7FFFFFFFu; }

}  // namespace detail

ThreadQueueWorker::ThreadQueueWorker(QueueWorkerConfig config, QueueWorkerReplies replies,
                                     HarvestBody body)
    : config_(config), replies_(std::move(replies)), body_(std::move(body)) {
  // Started last, in the body, because run() uses the other members at once.
  thread_ = util::SizedThread(kStackBytes, [this] { run(); });
}

ThreadQueueWorker::~ThreadQueueWorker() { join(); }

void ThreadQueueWorker::generate() {
  std::lock_guard lock(mutex_);
  ++pendingGenerates_;
  wake_.notify_all();
}

void ThreadQueueWorker::stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
}

void ThreadQueueWorker::join() {
  stop();
  if (!thread_.joinable()) return;
  // A harvest clears a cancel as it starts, so the cancel is repeated until it is done.
  while (!finished_.load()) {
    // run() clears ffi_ under this lock before it disposes the engine, so a cancel cannot reach a
    // disposed one.
    std::unique_lock lock(mutex_);
    if (ffi_) ffi_->cancel();
    wake_.wait_for(lock, std::chrono::milliseconds(2));
  }
  thread_.join();
}

void ThreadQueueWorker::run() {
  bool stopped = false;
  try {
    {
      std::unique_lock lock(mutex_);
      // A stop cuts the delay short; a generate() during it stays counted for the loop below.
      wake_.wait_for(lock, std::chrono::milliseconds(config_.startDelayMs),
                     [this] { return stopping_; });
      stopped = stopping_;
    }
    if (!stopped) {
      PuzzleFFI ffi;
      replies_.handshake(config_.workerId);
      uint32_t seed = detail::firstSeed(config_.workerId, config_.seedSalt);
      for (;;) {
        {
          std::unique_lock lock(mutex_);
          wake_.wait(lock, [this] { return stopping_ || pendingGenerates_ > 0; });
          if (stopping_) break;
          --pendingGenerates_;
          ffi_ = &ffi;
        }
        seed = detail::nextSeed(seed);
        std::vector<HarvestedPuzzle> puzzles;
        try {
          puzzles = body_ ? body_(ffi, config_.mapType, config_.adjType, seed)
                          : ffi.harvestInto(config_.mapType, config_.adjType, seed);
        } catch (...) {
          // A failed run is an empty one; the worker lives on.
          puzzles.clear();
        }
        {
          std::lock_guard lock(mutex_);
          ffi_ = nullptr;
          if (stopping_) break;
        }
        replies_.result(config_.workerId, std::move(puzzles));
      }
      {
        // Must come before dispose(), as join() may be about to cancel through the pointer.
        std::lock_guard lock(mutex_);
        ffi_ = nullptr;
      }
      ffi.dispose();
      stopped = true;
    }
  } catch (...) {
    stopped = false;
  }
  {
    std::lock_guard lock(mutex_);
    ffi_ = nullptr;
    stopped = stopped || stopping_;
  }
  finished_.store(true);
  wake_.notify_all();
  // Reached unstopped when something outside the harvest threw, such as a reply, and no stop had
  // been asked for.
  if (!stopped) replies_.ended(config_.workerId);
}

QueueWorkerFactory threadWorkers(HarvestBody body) {
  return [body](const QueueWorkerConfig &config, QueueWorkerReplies replies) {
    return std::make_unique<ThreadQueueWorker>(config, std::move(replies), body);
  };
}

}  // namespace models
