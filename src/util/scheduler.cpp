/*
 * Runs timed, deferred and per-frame tasks, either on Qt's event loop or on a clock that advance()
 * moves by hand. A task's handle and its scheduler share one TaskState, and the scheduler checks
 * alive() before it runs the task. Cancelling marks that state; a Qt timer is also stopped at once
 * through release, while other dead entries are dropped when the scheduler next meets them.
 * One-shot work is finished before it runs, so its handle already reads inactive inside the task.
 */
#include "util/scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace util {

void detail::TaskState::finish() {
  active = false;
  // The hook is emptied before it is called, so a second finish(), even one made from inside it,
  // does nothing more.
  if (release) std::exchange(release, {})();
}

void TaskHandle::cancel() {
  if (state_) state_->finish();
}

Scheduler::~Scheduler() = default;

std::shared_ptr<detail::TaskState> Scheduler::newState(const QObject *context) {
  auto state = std::make_shared<detail::TaskState>();
  // A null QPointer cannot tell a task that never had a context from one whose context was
  // destroyed, so this records which it was.
  state->bound = context != nullptr;
  state->context = context;
  return state;
}

namespace {

// Qt's timers: one QTimer per timed task, queued calls for end-of-frame work and one shared
// frame timer that runs while any frame task is alive.
class QtScheduler : public QObject, public Scheduler {
 public:
  explicit QtScheduler(QObject *parent) : QObject(parent) {
    clock_.start();
    frameTimer_.setTimerType(Qt::PreciseTimer);
    frameTimer_.setInterval(kFramePeriod);
    connect(&frameTimer_, &QTimer::timeout, this, [this] { tick(); });
  }

  TaskHandle after(milliseconds delay, Task task, const QObject *context) override {
    return timed(delay, true, std::move(task), context);
  }

  TaskHandle every(milliseconds period, Task task, const QObject *context) override {
    return timed(period, false, std::move(task), context);
  }

  TaskHandle afterFrame(Task task, const QObject *context) override {
    auto state = newState(context);
    QMetaObject::invokeMethod(
        this,
        [state, task = std::move(task)] {
          // A queued call is not withdrawn by cancel(); it still arrives and is dropped here.
          if (!state->alive()) return;
          state->finish();
          task();
        },
        Qt::QueuedConnection);
    return TaskHandle(state);
  }

  TaskHandle onFrame(FrameTask task, const QObject *context) override {
    auto state = newState(context);
    frames_.push_back({now(), std::move(task), state});
    if (!frameTimer_.isActive()) frameTimer_.start();
    return TaskHandle(state);
  }

  milliseconds now() const override { return milliseconds(clock_.elapsed()); }

 private:
  struct Frame {
    milliseconds start;
    FrameTask task;
    std::shared_ptr<detail::TaskState> state;
  };

  TaskHandle timed(milliseconds interval, bool once, Task task, const QObject *context) {
    auto state = newState(context);
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(once);
    timer->setInterval(std::max(interval, milliseconds(0)));
    // Held weakly because a handle may outlive the scheduler, which deletes its timers as its
    // children; cancel() then finds nothing to stop.
    QPointer<QTimer> guard(timer);
    state->release = [guard] {
      if (!guard) return;
      guard->stop();
      // Deferred because a task may cancel itself: its closure belongs to this timer's connection
      // and must outlast the call under way.
      guard->deleteLater();
    };
    connect(timer, &QTimer::timeout, this, [state, once, task = std::move(task)] {
      // A bound context can vanish without a call to finish(), so the next timeout is what gets
      // rid of the timer.
      if (!state->alive()) {
        state->finish();
        return;
      }
      if (once) state->finish();
      task();
    });
    timer->start();
    return TaskHandle(state);
  }

  void tick() {
    const milliseconds t = now();
    // Tasks added during the tick wait for the next one.
    const size_t count = frames_.size();
    for (size_t i = 0; i < count; ++i) {
      if (!frames_[i].state->alive()) continue;
      // A copy, because the task may call onFrame(), whose push_back can move the vector's
      // elements while this one runs.
      const FrameTask task = frames_[i].task;
      task(t - frames_[i].start);
    }
    std::erase_if(frames_, [](const Frame &f) { return !f.state->alive(); });
    if (frames_.empty()) frameTimer_.stop();
  }

  QElapsedTimer clock_;
  QTimer frameTimer_;
  std::vector<Frame> frames_;
};

}  // namespace

Scheduler &Scheduler::system() {
  static QPointer<QtScheduler> instance;
  // The application owns the scheduler and deletes it with itself; the QPointer then reads null
  // and a later call makes a new one.
  if (!instance) instance = new QtScheduler(QCoreApplication::instance());
  return *instance;
}

ManualScheduler::~ManualScheduler() {
  for (auto &[key, entry] : timers_) entry.state->active = false;
  for (auto &[task, state] : deferred_) state->active = false;
}

TaskHandle ManualScheduler::add(Entry entry) {
  auto state = entry.state;
  timers_.emplace(Key{entry.due, order_++}, std::move(entry));
  return TaskHandle(state);
}

TaskHandle ManualScheduler::after(milliseconds delay, Task task, const QObject *context) {
  return add({Kind::once,
              now_ + std::max(delay, milliseconds(0)),
              {},
              now_,
              std::move(task),
              {},
              newState(context)});
}

TaskHandle ManualScheduler::every(milliseconds period, Task task, const QObject *context) {
  // A period below one millisecond would never let the clock pass.
  const milliseconds p = std::max(period, milliseconds(1));
  return add({Kind::periodic, now_ + p, p, now_, std::move(task), {}, newState(context)});
}

TaskHandle ManualScheduler::afterFrame(Task task, const QObject *context) {
  auto state = newState(context);
  deferred_.emplace_back(std::move(task), state);
  return TaskHandle(state);
}

TaskHandle ManualScheduler::onFrame(FrameTask task, const QObject *context) {
  return add({Kind::frame,
              nextFrameAfter(now_),
              kFramePeriod,
              now_,
              {},
              std::move(task),
              newState(context)});
}

milliseconds ManualScheduler::nextFrameAfter(milliseconds t) const {
  // Strictly after t: 0 and 15 give 16, while 16 gives 32, so a task added on a frame first runs
  // on the next.
  return (t / kFramePeriod + 1) * kFramePeriod;
}

void ManualScheduler::runDeferred() {
  while (!deferred_.empty()) {
    // Taken out whole, so a task may defer more work while the batch is walked; that work runs in
    // the next round.
    auto batch = std::exchange(deferred_, {});
    for (auto &[task, state] : batch) {
      if (!state->alive()) continue;
      state->finish();
      task();
    }
  }
}

// Looks up the earliest entry anew each round, so a timer that a task adds still runs in this call
// if due by end. With a period of 10, advance(25) from 0 runs the task at 10 and 20, leaves it due
// at 30 and ends at 25.
void ManualScheduler::advance(milliseconds by) {
  const milliseconds end = now_ + std::max(by, milliseconds(0));
  runDeferred();
  while (!timers_.empty() && timers_.begin()->first.first <= end) {
    auto node = timers_.extract(timers_.begin());
    Entry entry = std::move(node.mapped());
    if (!entry.state->alive()) continue;
    now_ = entry.due;
    switch (entry.kind) {
      case Kind::once:
        entry.state->finish();
        entry.task();
        break;
      case Kind::periodic: {
        const Task task = entry.task;
        const auto state = entry.state;
        // Put back before the task runs, so that pendingCount() counts it and a cancel from within
        // marks the stored entry. The task was copied first because the entry is moved away here.
        entry.due += entry.period;
        timers_.emplace(Key{entry.due, order_++}, std::move(entry));
        if (state->alive()) task();
        break;
      }
      case Kind::frame: {
        const FrameTask task = entry.frameTask;
        const milliseconds since = now_ - entry.start;
        const auto state = entry.state;
        entry.due += entry.period;
        timers_.emplace(Key{entry.due, order_++}, std::move(entry));
        if (state->alive()) task(since);
        break;
      }
    }
    runDeferred();
  }
  now_ = end;
  // Dead entries due after end were not reached above; erasing them frees what their tasks
  // capture.
  std::erase_if(timers_, [](const auto &item) { return !item.second.state->alive(); });
}

int ManualScheduler::pendingCount() const {
  const auto alive = [](const auto &item) { return item.second->alive(); };
  int count = static_cast<int>(std::ranges::count_if(deferred_, alive));
  for (const auto &[key, entry] : timers_) count += entry.state->alive() ? 1 : 0;
  return count;
}

}  // namespace util
