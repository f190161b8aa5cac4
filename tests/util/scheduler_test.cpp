/*
 * Checks the order, timing and cancelling of scheduled tasks, first on a clock moved by hand and
 * then on Qt's event loop. With ManualScheduler nothing runs until advance or runPending is
 * called, so exact times can be compared. The tests of the system scheduler look at order and at
 * tasks that must not run, because real timers can be late. Tasks can be stopped through their
 * handle or by destroying the context object they were given.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/scheduler.h"

using namespace util;
using namespace std::chrono_literals;

namespace {

// What ran, each with the clock at the time.
struct Log {
  // Refers to the scheduler and reads it when a task runs, so the scheduler has to outlive the
  // log.
  const Scheduler &clock;
  std::vector<std::string> lines;
  void add(const std::string &what) {
    lines.push_back(what + "@" + std::to_string(clock.now().count()));
  }
};

using Lines = std::vector<std::string>;

TEST(ManualSchedulerTest, TimersRunInTimeOrderEachAtItsOwnTime) {
  ManualScheduler s;
  Log log{s, {}};
  s.after(300ms, [&] { log.add("c"); });
  s.after(100ms, [&] { log.add("a"); });
  s.after(300ms, [&] { log.add("d"); });  // same time: after c, added first
  s.after(200ms, [&] {
    log.add("b");
    s.after(0ms, [&] { log.add("b0"); });      // due at once, within this advance
    s.after(150ms, [&] { log.add("b150"); });  // at 350, within this advance
  });
  // One advance also runs the tasks added on the way: b at 200 adds b0 for 200 and b150 for 350,
  // both within 400. The clock ends at 400 although the last task ran at 350.
  s.advance(400ms);
  EXPECT_EQ(log.lines, (Lines{"a@100", "b@200", "b0@200", "c@300", "d@300", "b150@350"}));
  EXPECT_EQ(s.now(), 400ms);
  EXPECT_EQ(s.pendingCount(), 0);
}

TEST(ManualSchedulerTest, OneShotFiresAtItsDelayAndNotAMillisecondEarlier) {
  struct Case {
    milliseconds delay;
    milliseconds advanced;
    bool fired;
  };
  // A negative delay counts as zero, and advancing by zero still runs what is due. The pairs 499
  // and 500 of 500, and 15 of 16, check the edge.
  for (const Case &c : {Case{500ms, 499ms, false}, Case{500ms, 500ms, true}, Case{0ms, 0ms, true},
                        Case{-20ms, 0ms, true}, Case{16ms, 15ms, false}}) {
    ManualScheduler s;
    bool fired = false;
    const TaskHandle h = s.after(c.delay, [&] { fired = true; });
    s.advance(c.advanced);
    EXPECT_EQ(fired, c.fired) << c.delay.count() << " after " << c.advanced.count();
    EXPECT_EQ(h.isActive(), !c.fired);
  }
}

TEST(ManualSchedulerTest, SplitAdvancesAddUp) {
  ManualScheduler s;
  int runs = 0;
  s.after(500ms, [&] { ++runs; });
  s.advance(250ms);
  s.advance(249ms);
  EXPECT_EQ(runs, 0);
  // 250 and 249 make 499, one short of the delay; this last step reaches 500.
  s.advance(1ms);
  EXPECT_EQ(runs, 1);
}

TEST(ManualSchedulerTest, PeriodicRunsEveryPeriodUntilCancelled) {
  ManualScheduler s;
  Log log{s, {}};
  TaskHandle tick = s.every(1000ms, [&] { log.add("t"); });
  // The half period left over runs nothing; the next tick would be at 4000.
  s.advance(3500ms);
  EXPECT_EQ(log.lines, (Lines{"t@1000", "t@2000", "t@3000"}));
  EXPECT_TRUE(tick.isActive());
  // Copies of a handle stand for the same task, so cancelling through one makes the other inactive
  // too.
  TaskHandle copy = tick;
  copy.cancel();
  EXPECT_FALSE(tick.isActive());
  s.advance(5000ms);
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(s.pendingCount(), 0);
}

TEST(ManualSchedulerTest, APeriodicTaskCanCancelItselfAndALaterTask) {
  ManualScheduler s;
  int runs = 0;
  bool laterRan = false;
  TaskHandle later = s.after(2500ms, [&] { laterRan = true; });
  // Declared before the task is made, so that the task can capture the handle and cancel itself
  // through it.
  TaskHandle tick;
  tick = s.every(1000ms, [&] {
    if (++runs == 2) {
      tick.cancel();
      // This runs at 2000, before the other task's time of 2500, though both lie within the same
      // advance.
      later.cancel();
    }
  });
  s.advance(10s);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(laterRan);
}

TEST(ManualSchedulerTest, EndOfFrameWorkRunsAfterTheTaskThatLeftItBeforeLaterTimers) {
  ManualScheduler s;
  Log log{s, {}};
  s.afterFrame([&] { log.add("early"); });
  s.after(100ms, [&] {
    log.add("timer");
    s.afterFrame([&] {
      log.add("frame-end");
      s.afterFrame([&] { log.add("frame-end-2"); });
    });
  });
  s.after(100ms, [&] { log.add("same-time"); });
  // Counts the first end-of-frame task and the two timers; the nested ones are added only once the
  // timer has run.
  EXPECT_EQ(s.pendingCount(), 3);
  s.advance(100ms);
  // Frame-end work, even when left by other frame-end work, goes before a timer due at the same
  // moment.
  EXPECT_EQ(log.lines,
            (Lines{"early@0", "timer@100", "frame-end@100", "frame-end-2@100", "same-time@100"}));
}

TEST(ManualSchedulerTest, RunPendingRunsDeferredWorkWithoutMovingTheClock) {
  ManualScheduler s;
  s.advance(40ms);
  // Each task adds a different amount, so the sum tells which ran: only the middle one may, giving
  // 1 and not 11 or 101.
  int runs = 0;
  TaskHandle dropped = s.afterFrame([&] { runs += 10; });
  s.afterFrame([&] { ++runs; });
  s.after(1ms, [&] { runs += 100; });
  dropped.cancel();
  s.runPending();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(s.now(), 40ms);
}

TEST(ManualSchedulerTest, FramesFallOnThePeriodAndReportTimeSinceStart) {
  ManualScheduler s;
  s.advance(10ms);
  std::vector<long> seen;
  TaskHandle frames = s.onFrame([&](milliseconds since) { seen.push_back(since.count()); });
  s.advance(60ms);  // to 70: frames at 16, 32, 48, 64
  // Frames fall on multiples of 16 on the scheduler's clock, not 16 after the start. Started at
  // 10, the first frame at 16 reports 6, and the one at 64 reports 54.
  EXPECT_EQ(seen, (std::vector<long>{6, 22, 38, 54}));
  frames.cancel();
  s.advance(100ms);
  EXPECT_EQ(seen.size(), 4u);
}

TEST(ManualSchedulerTest, TasksOfAContextThatIsGoneNeverRun) {
  ManualScheduler s;
  int runs = 0;
  auto context = std::make_unique<QObject>();
  const TaskHandle once = s.after(
      100ms, [&] { ++runs; }, context.get());
  s.every(
      10ms, [&] { ++runs; }, context.get());
  s.afterFrame([&] { ++runs; }, context.get());
  s.onFrame([&](milliseconds) { ++runs; }, context.get());
  // Three of the four handles were thrown away and their tasks are still pending, so dropping a
  // handle does not cancel anything.
  EXPECT_EQ(s.pendingCount(), 4);
  context.reset();
  EXPECT_FALSE(once.isActive());
  // Destroying the context takes its tasks out at once, before the clock moves.
  EXPECT_EQ(s.pendingCount(), 0);
  s.advance(1s);
  EXPECT_EQ(runs, 0);
}

TEST(ManualSchedulerTest, AnEmptyHandleDoesNothing) {
  TaskHandle none;
  EXPECT_FALSE(none.isActive());
  none.cancel();
}

// The scheduler over Qt's timers, on a real event loop; only order is checked, never speed.
class SystemSchedulerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_util_scheduler";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  static bool runUntil(const std::function<bool()> &done) {
    // A limit of ten seconds, so a task that never runs fails the test instead of hanging it.
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    // Asks once more, so a condition met in the last pass still counts after the limit has
    // expired.
    return done();
  }
};

TEST_F(SystemSchedulerTest, TimersAndDeferredWorkRunOnTheEventLoop) {
  Scheduler &s = Scheduler::system();
  EXPECT_EQ(&s, &Scheduler::system());
  std::vector<std::string> order;
  s.afterFrame([&] { order.push_back("frame-end"); });
  // Noted after the deferred task was added, yet expected first: afterFrame must not run its task
  // on the spot.
  order.push_back("caller");
  int ticks = 0;
  TaskHandle periodic;
  periodic = s.every(5ms, [&] {
    if (++ticks == 3) periodic.cancel();
  });
  bool cancelledRan = false;
  s.after(1ms, [&] { cancelledRan = true; }).cancel();
  bool boundRan = false;
  {
    // Gone at the end of this block, before the event loop gets a chance to run the task.
    QObject context;
    s.after(
        1ms, [&] { boundRan = true; }, &context);
  }
  bool done = false;
  // Due well after the two 1 ms tasks, to leave time for them to show up if cancelling or losing
  // the context had failed.
  const TaskHandle last = s.after(40ms, [&] { done = true; });
  EXPECT_TRUE(last.isActive());
  ASSERT_TRUE(runUntil([&] { return done && ticks >= 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"caller", "frame-end"}));
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(cancelledRan);
  EXPECT_FALSE(boundRan);
  EXPECT_FALSE(last.isActive());
}

TEST_F(SystemSchedulerTest, FrameTasksSeeTheirTimeGrowUntilCancelled) {
  Scheduler &s = Scheduler::system();
  std::vector<milliseconds> seen;
  TaskHandle frames;
  frames = s.onFrame([&](milliseconds since) {
    seen.push_back(since);
    if (seen.size() == 3) frames.cancel();
  });
  ASSERT_TRUE(runUntil([&] { return seen.size() >= 3; }));
  bool after = false;
  // Gives further frames time to arrive if the cancel inside the frame task had no effect.
  s.after(50ms, [&] { after = true; });
  ASSERT_TRUE(runUntil([&] { return after; }));
  ASSERT_EQ(seen.size(), 3u);
  // Neighbouring frames may report the same millisecond, so equal times are allowed; by the third,
  // some time must have passed.
  EXPECT_LE(seen[0], seen[1]);
  EXPECT_LE(seen[1], seen[2]);
  EXPECT_GT(seen[2], 0ms);
}

}  // namespace
