/*
 * Gives widget tests their application object and a clock they move by hand. Code under test
 * schedules through the function from after(), and the test then calls advance() to run what has
 * fallen due, with no real waiting. The scheduling and cancelling functions hold a pointer to the
 * ManualTimers object, which therefore has to outlive them.
 */
#pragma once

#include <QApplication>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "game_fixture.h"
#include "screens/game_keys.h"

namespace testing_screens {

inline void ensureWidgetsApplication() {
  static int argc = 1;
  static char name[] = "grivelle_screens_test";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  fixture::ensureApplication();
}

// One-shot timers on a clock that moves only when told.
class ManualTimers {
 public:
  screens::detail::After after() {
    return [this](std::chrono::milliseconds delay, std::function<void()> action) {
      const int id = next_++;
      pending_.emplace(id, Pending{now_ + delay, std::move(action)});
      return [this, id] { pending_.erase(id); };
    };
  }

  // Runs every timer due up to now + step, in the order they fall due.
  void advance(std::chrono::milliseconds step) {
    const auto end = now_ + step;
    for (;;) {
      auto due = pending_.end();
      // The strict comparison keeps the lower id on a tie, so timers due at the same moment run in
      // the order they were set.
      for (auto it = pending_.begin(); it != pending_.end(); ++it)
        if (it->second.at <= end && (due == pending_.end() || it->second.at < due->second.at))
          due = it;
      if (due == pending_.end()) break;
      // The clock stands at the timer's own time while it runs: in an advance of 50, an action due
      // at 30 that sets a timer of 10 has that run too, at 40.
      now_ = due->second.at;
      auto action = std::move(due->second.action);
      // Taken out before the call, so the action may set or cancel timers freely; cancelling its
      // own id then erases nothing.
      pending_.erase(due);
      action();
    }
    now_ = end;
  }

  size_t pending() const { return pending_.size(); }

 private:
  struct Pending {
    std::chrono::milliseconds at;
    std::function<void()> action;
  };
  std::chrono::milliseconds now_{0};
  int next_ = 0;
  std::map<int, Pending> pending_;
};

}  // namespace testing_screens
