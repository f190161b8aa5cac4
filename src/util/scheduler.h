#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace util {

using std::chrono::milliseconds;

namespace detail {

// What a handle and its scheduler share: whether the task may still run, and how the
// scheduler lets go of it when it is cancelled.
struct TaskState {
  bool active = true;
  bool bound = false;  // the task lives only as long as `context`
  QPointer<const QObject> context;
  std::function<void()> release;

  bool alive() const { return active && (!bound || context); }
  void finish();
};

}  // namespace detail

// A scheduled task. Copies share the task; cancel() from any copy stops it for good. A
// handle going away does not cancel its task.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<detail::TaskState> state) : state_(std::move(state)) {}

  // Stops the task; nothing when it already ran (one-shot), was cancelled or never existed.
  void cancel();
  // The task will still run (again, for periodic and frame tasks).
  bool isActive() const { return state_ && state_->alive(); }

 private:
  std::shared_ptr<detail::TaskState> state_;
};

// Time on the user-interface thread: one-shot and periodic timers, work deferred to the end
// of the current frame and a frame tick. Every task may be bound to a context object; it is
// dropped, never run, once that object is gone.
class Scheduler {
 public:
  using Task = std::function<void()>;
  // Called on every frame with the time since the task was added.
  using FrameTask = std::function<void(milliseconds sinceStart)>;

  static constexpr milliseconds kFramePeriod{16};

  virtual ~Scheduler();

  // Runs task once, delay from now.
  virtual TaskHandle after(milliseconds delay, Task task, const QObject *context = nullptr) = 0;
  // Runs task every period until cancelled; the first run is one period from now.
  virtual TaskHandle every(milliseconds period, Task task, const QObject *context = nullptr) = 0;
  // Runs task once, when the work of the current frame (the event being handled) is done.
  virtual TaskHandle afterFrame(Task task, const QObject *context = nullptr) = 0;
  // Runs task on every frame, about 60 times a second, until cancelled.
  virtual TaskHandle onFrame(FrameTask task, const QObject *context = nullptr) = 0;
  // A steady clock; only differences mean something.
  virtual milliseconds now() const = 0;

  // The process's scheduler over Qt's timers, made on first use for the application's thread.
  static Scheduler &system();

 protected:
  static std::shared_ptr<detail::TaskState> newState(const QObject *context);
};

// A scheduler whose clock moves only when told: tests drive timers and frames through it.
// Frames fall on the multiples of kFramePeriod.
class ManualScheduler : public Scheduler {
 public:
  ManualScheduler() = default;
  ~ManualScheduler() override;
  ManualScheduler(const ManualScheduler &) = delete;
  ManualScheduler &operator=(const ManualScheduler &) = delete;

  TaskHandle after(milliseconds delay, Task task, const QObject *context = nullptr) override;
  TaskHandle every(milliseconds period, Task task, const QObject *context = nullptr) override;
  TaskHandle afterFrame(Task task, const QObject *context = nullptr) override;
  TaskHandle onFrame(FrameTask task, const QObject *context = nullptr) override;
  milliseconds now() const override { return now_; }

  // Moves the clock forward, running everything that falls due on the way in time order
  // (at equal times in the order added), each with now() at its own time; the end-of-frame
  // work that a task leaves runs right after it. Work deferred before the call runs first.
  void advance(milliseconds by);
  // Runs the end-of-frame work and the timers due now, without moving the clock.
  void runPending() { advance(milliseconds(0)); }
  // Tasks that may still run: timers, end-of-frame work and frame tasks.
  int pendingCount() const;

 private:
  enum class Kind { once, periodic, frame };
  struct Entry {
    Kind kind;
    milliseconds due;
    milliseconds period;
    milliseconds start;
    Task task;
    FrameTask frameTask;
    std::shared_ptr<detail::TaskState> state;
  };
  using Key = std::pair<milliseconds, std::uint64_t>;  // due time, order added

  TaskHandle add(Entry entry);
  void runDeferred();
  milliseconds nextFrameAfter(milliseconds t) const;

  milliseconds now_{0};
  std::uint64_t order_ = 0;
  std::map<Key, Entry> timers_;
  std::vector<std::pair<Task, std::shared_ptr<detail::TaskState>>> deferred_;
};

}  // namespace util
