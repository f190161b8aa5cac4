/*
 * Runs classifications on a pool thread through a slot that holds one request, and posts each
 * result back to context_. The mutex guards the fields of Shared, while serial_ and done_ stay
 * outside it and belong to the runner's own thread. The worker holds Shared by shared_ptr, so it
 * can finish after the runner is destroyed.
 */
#include "import/verdict_runner.h"

#include <mutex>
#include <optional>
#include <utility>

#include "import/text_format_detector.h"
#include "util/off_thread.h"

namespace import {

struct VerdictRunner::Shared {
  std::mutex mutex;
  VerdictRunner *owner = nullptr;  // null once the runner is gone
  struct Request {
    uint64_t serial;
    // Nothing: the text is read first.
    std::optional<ParsedPuzzle> parsed;
    QString text;
    bool asX = false;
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

template <typename Request>
void VerdictRunner::request(Request request, TextDone done) {
  done_ = std::move(done);
  // Makes older verdicts stale: if request 2 comes while 1 is being judged, verdict 1 arrives with
  // serial 1, differs from serial_ and is dropped.
  request.serial = ++serial_;
  std::lock_guard lock(shared_->mutex);
  shared_->waiting = std::move(request);
  // The worker clears this flag under the same lock that shows it an empty slot, so a request
  // stored here is either taken by it or starts a new task.
  if (shared_->working) return;
  shared_->working = true;
  util::startOnPool(util::sharedPool(), [shared = shared_] { work(shared); });
}

void VerdictRunner::judge(ParsedPuzzle parsed, Done done) {
  // The 0 is a placeholder that request overwrites. With parsed set, work always fills the result,
  // so the callback may dereference it.
  request(Shared::Request{0, std::move(parsed), {}, false},
          [done = std::move(done)](std::optional<ImportResult> result, std::exception_ptr error) {
            done(std::move(*result), error);
          });
}

void VerdictRunner::judgeText(QString text, bool asX, TextDone done) {
  request(Shared::Request{0, std::nullopt, std::move(text), asX}, std::move(done));
}

void VerdictRunner::cancel() {
  // A classification already running is not stopped; the new serial makes its verdict stale.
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
    std::optional<ParsedPuzzle> parsed = std::move(request->parsed);
    if (!parsed) {
      parsed = TextFormatDetector().parse(request->text);
      if (parsed && request->asX && parsed->adjType == puzzle::SudokuAdjType::normal)
        parsed = parsed->asXSudoku();
    }
    std::optional<ImportResult> result;
    std::exception_ptr error;
    if (parsed) {
      // Filled in beforehand so that a throwing classifier leaves this refusal beside the error.
      result = ImportResult{*parsed, std::nullopt, std::nullopt, ImportRefusal::classifierFailed};
      try {
        result = classifyParsed(*parsed);
      } catch (...) {
        error = std::current_exception();
      }
    }
    // The owner cannot go while the lock is held; once it has gone, Qt drops the call.
    std::lock_guard lock(shared->mutex);
    VerdictRunner *owner = shared->owner;
    // The destructor has emptied the slot, so the next pass ends the loop.
    if (!owner) continue;
    util::postTo(&owner->context_, [owner, serial = request->serial, result = std::move(result),
                                    error]() mutable {
      owner->deliver(serial, std::move(result), error);
    });
  }
}

void VerdictRunner::deliver(uint64_t serial, std::optional<ImportResult> result,
                            std::exception_ptr error) {
  if (serial != serial_ || !done_) return;
  // Moved out before the call so that the callback can start a new request without its done_ being
  // cleared afterwards.
  TextDone done = std::move(done_);
  done_ = nullptr;
  done(std::move(result), error);
}

}  // namespace import
