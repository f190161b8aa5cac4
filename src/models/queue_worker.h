#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "puzzle/binding/puzzle_ffi_generation.h"
#include "puzzle/core/puzzle_types.h"
#include "util/work_pool.h"

namespace models {

using namespace puzzle;

struct QueueWorkerConfig {
  int workerId = 0;
  SudokuMapType mapType = SudokuMapType::square;
  SudokuAdjType adjType = SudokuAdjType::normal;
  SudokuDifficulty difficulty = SudokuDifficulty::quickie;
  // Added to the first seed so that every run harvests other puzzles; 0 keeps the seeds
  // that depend only on the id.
  uint32_t seedSalt = 0;
  int startDelayMs = 100;
};

// What a worker tells the store; called on the worker's thread.
struct QueueWorkerReplies {
  std::function<void(int workerId)> handshake;
  std::function<void(int workerId, std::vector<HarvestedPuzzle> puzzles)> result;
  // The worker's thread ended other than by being stopped.
  std::function<void(int workerId)> ended;
};

// The store's side of one worker.
class QueueWorker {
 public:
  virtual ~QueueWorker() = default;
  virtual void generate() = 0;
  // It ends before it takes its next message; does not wait.
  virtual void stop() = 0;
  // Waits for the end, cancelling a harvest in progress until it returns.
  virtual void join() = 0;
};

using QueueWorkerFactory =
    std::function<std::unique_ptr<QueueWorker>(const QueueWorkerConfig &, QueueWorkerReplies)>;

// One generator run; the default is PuzzleFFI::harvestInto.
using HarvestBody = std::function<std::vector<HarvestedPuzzle>(PuzzleFFI &, SudokuMapType,
                                                               SudokuAdjType, uint32_t seed)>;

namespace detail {

uint32_t firstSeed(int workerId, uint32_t salt);
// (seed + 0x9E3779B9) mod 2^32, masked to 0..2147483647.
uint32_t nextSeed(uint32_t seed);

}  // namespace detail

// A worker on a thread of its own with its own engine instance, made on that thread.
class ThreadQueueWorker : public QueueWorker {
 public:
  // A generator run's stack: the engine's deepest search takes a small part of it.
  static constexpr std::size_t kStackBytes = 1024 * 1024;

  ThreadQueueWorker(QueueWorkerConfig config, QueueWorkerReplies replies, HarvestBody body);
  ~ThreadQueueWorker() override;

  void generate() override;
  void stop() override;
  void join() override;

 private:
  void run();

  const QueueWorkerConfig config_;
  const QueueWorkerReplies replies_;
  const HarvestBody body_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int pendingGenerates_ = 0;
  bool stopping_ = false;
  PuzzleFFI *ffi_ = nullptr;  // while a harvest runs
  std::atomic<bool> finished_{false};
  util::SizedThread thread_;
};

QueueWorkerFactory threadWorkers(HarvestBody body = {});

}  // namespace models
