#include "import/verdict_runner.h"

#include <QThreadPool>

#include <mutex>
#include <optional>
#include <utility>

#include "util/off_thread.h"

namespace import {

struct VerdictRunner::Shared {
  std::mutex mutex;
  VerdictRunner *owner = nullptr;  // null once the runner is gone
  struct Request {
    uint64_t serial;
    ParsedPuzzle parsed;
  };
  std::optional<Request> waiting;
  bool working = false;  // a pool thread is taking the requests
};

VerdictRunner::VerdictRunner() : shared_(std::make_shared<Shared>()) { shared_->owner = this; }

VerdictRunner::~VerdictRunner() {
  std::lock_guard lock(shared_->mutex);
  shared_->owner = nullptr;
  shared_->waiting.reset();
}

void VerdictRunner::judge(ParsedPuzzle parsed, Done done) {
  done_ = std::move(done);
  const uint64_t serial = ++serial_;
  std::lock_guard lock(shared_->mutex);
  shared_->waiting = Shared::Request{serial, std::move(parsed)};
  if (shared_->working) return;
  shared_->working = true;
  util::startOnPool(*QThreadPool::globalInstance(), [shared = shared_] { work(shared); });
}

void VerdictRunner::cancel() {
  ++serial_;
  done_ = nullptr;
  std::lock_guard lock(shared_->mutex);
  shared_->waiting.reset();
}

void VerdictRunner::work(const std::shared_ptr<Shared> &shared) {
  for (;;) {
    std::optional<Shared::Request> request;
    {
      std::lock_guard lock(shared->mutex);
      if (!shared->waiting) {
        shared->working = false;
        return;
      }
      request.swap(shared->waiting);
    }
    ImportResult result{request->parsed, std::nullopt, std::nullopt,
                        ImportRefusal::classifierFailed};
    std::exception_ptr error;
    try {
      result = classifyParsed(request->parsed);
    } catch (...) {
      error = std::current_exception();
    }
    // The owner cannot go while the lock is held; once it has gone, Qt drops the call.
    std::lock_guard lock(shared->mutex);
    VerdictRunner *owner = shared->owner;
    if (!owner) continue;
    util::postTo(&owner->context_, [owner, serial = request->serial, result = std::move(result),
                                    error]() mutable {
      owner->deliver(serial, std::move(result), error);
    });
  }
}

void VerdictRunner::deliver(uint64_t serial, ImportResult result, std::exception_ptr error) {
  if (serial != serial_ || !done_) return;
  Done done = std::move(done_);
  done_ = nullptr;
  done(std::move(result), error);
}

}  // namespace import
