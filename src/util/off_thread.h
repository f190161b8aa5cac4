#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPromise>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/work_pool.h"

// The one way work crosses between a thread with an event loop and a pool thread. Work is
// handed to the pool and its result handed back through one std::mutex, so whatever one
// side wrote before the crossing is seen by the other (and by a race checker). Results come
// back as queued calls on the context's thread; no future that another thread finishes is
// ever given a continuation here.
namespace util {

namespace detail {
std::mutex &handOffLock();

// Posts back to context's thread; the hand-off lock is held. The posted call crosses the
// lock before it reads anything back holds.
template <typename Back>
void post(QObject *context, Back back) {
  QMetaObject::invokeMethod(
      context,
      [back = std::move(back)]() mutable {
        { std::lock_guard crossed(handOffLock()); }
        back();
      },
      Qt::QueuedConnection);
}
}  // namespace detail

// From any thread: calls back later on context's thread. The caller makes sure context
// lives until this returns.
template <typename Back>
void postTo(QObject *context, Back back) {
  std::lock_guard lock(detail::handOffLock());
  detail::post(context, std::move(back));
}

// Runs task on pool; everything written before the call is seen by the task.
void startOnPool(WorkPool &pool, std::function<void()> task);

// A way back to the thread of a context object. Made on that thread; send may be called on
// any thread. onGone runs on the context's thread as the context goes.
class ReturnPath {
 public:
  explicit ReturnPath(QObject *context, std::function<void()> onGone = {});

  // Calls back on the context's thread later, or never when the context is gone by then
  // (back is then dropped on the calling thread).
  template <typename Back>
  void send(Back back) const {
    std::lock_guard lock(detail::handOffLock());
    if (target_->context) detail::post(target_->context, std::move(back));
  }

 private:
  struct Target {
    QObject *context = nullptr;
    QMetaObject::Connection watch;
    ~Target();
  };
  std::shared_ptr<Target> target_;
};

// Runs work on pool and calls done with its result on context's thread while context lives;
// a result after context is gone is dropped. work reports its failures in its result.
// Called on context's thread.
template <typename Work, typename Done>
void runOffThread(QObject *context, Work work, Done done, WorkPool &pool = sharedPool()) {
  using Result = std::decay_t<std::invoke_result_t<Work &>>;
  // done stays on context's thread: called there, or dropped there as the context goes.
  auto answer = std::make_shared<std::optional<Done>>(std::move(done));
  ReturnPath path(context, [answer] {
    std::optional<Done> dropped;
    std::lock_guard lock(detail::handOffLock());
    if (*answer) dropped.emplace(std::move(**answer));
    answer->reset();
  });
  const auto call = [answer](auto &&...result) {
    if (!*answer) return;
    Done taken = std::move(**answer);
    answer->reset();
    taken(std::forward<decltype(result)>(result)...);
  };
  startOnPool(pool, [path, work = std::move(work), call]() mutable {
    if constexpr (std::is_void_v<Result>) {
      work();
      path.send([call] { call(); });
    } else {
      path.send([call, result = work()]() mutable { call(std::move(result)); });
    }
  });
}

// The same as a future that finishes on context's thread, so continuations attached to it
// there never meet a finish on another thread. Canceled when context goes first.
template <typename Work>
auto runOffThread(QObject *context, Work work, WorkPool &pool = sharedPool())
    -> QFuture<std::decay_t<std::invoke_result_t<Work &>>> {
  using Result = std::decay_t<std::invoke_result_t<Work &>>;
  auto promise = std::make_shared<QPromise<Result>>();
  promise->start();
  QFuture<Result> future = promise->future();
  // The promise stays on context's thread: the context holds it until the result arrives.
  auto *holder = new QObject(context);
  QObject::connect(holder, &QObject::destroyed, [promise] {
    if (!promise->future().isFinished()) {
      promise->future().cancel();
      promise->finish();
    }
  });
  runOffThread(
      holder, std::move(work),
      [promise, holder](auto &&...result) {
        if constexpr (sizeof...(result) > 0) promise->addResult(std::move(result)...);
        promise->finish();
        holder->deleteLater();
      },
      pool);
  return future;
}

// Calls fn on every item, spread over pool threads and the calling thread, and gives the
// results in the items' order. The calling thread takes items too, so this cannot wait on a
// pool that is full.
template <typename Item, typename Fn>
auto mapOnPool(std::vector<Item> items, Fn fn, WorkPool &pool = sharedPool())
    -> std::vector<std::decay_t<std::invoke_result_t<Fn &, const Item &>>> {
  using Result = std::decay_t<std::invoke_result_t<Fn &, const Item &>>;
  struct Shared {
    Shared(std::vector<Item> given, Fn call) : items(std::move(given)), fn(std::move(call)) {}
    std::vector<Item> items;
    Fn fn;
    std::mutex mutex;
    std::condition_variable allDone;
    std::vector<Result> results;
    size_t next = 0;
    size_t done = 0;
  };
  auto shared = std::make_shared<Shared>(std::move(items), std::move(fn));
  const size_t count = shared->items.size();
  shared->results.resize(count);
  const auto share = [shared, count] {
    for (;;) {
      size_t at;
      {
        std::lock_guard lock(shared->mutex);
        if (shared->next == count) return;
        at = shared->next++;
      }
      Result result = shared->fn(shared->items[at]);
      std::lock_guard lock(shared->mutex);
      shared->results[at] = std::move(result);
      if (++shared->done == count) shared->allDone.notify_all();
    }
  };
  const size_t helpers = std::min(count, static_cast<size_t>(std::max(pool.maxThreadCount(), 1)));
  for (size_t i = 1; i < helpers; ++i) startOnPool(pool, share);
  share();
  std::unique_lock lock(shared->mutex);
  shared->allDone.wait(lock, [&] { return shared->done == count; });
  return std::move(shared->results);
}

}  // namespace util
