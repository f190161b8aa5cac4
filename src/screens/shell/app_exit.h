#pragma once

#include <functional>
#include <memory>

class QApplication;

namespace screens {

class GrivelleApp;

// SIGTERM, SIGINT and SIGHUP (unless the app was started with it ignored, as under nohup)
// end the app as a close of its window does, except that nothing asks first: the open game
// is stored as far as it can be, a failed store logged, and every event loop ends. One that
// comes during start-up is taken once the event loop runs.
void endOnSignals(QApplication &app);

// The rest of a run once its event loop has ended: the window goes with the app-wide
// objects (workers joined), picture work and file writes finish, `release` gives up the
// single-instance locks, the output is flushed, and the process ends with `status` at once.
// The libraries' exit-time teardown never runs: Qt Multimedia's sample cache and its
// PulseAudio connection can hang or crash there while a sound loads or plays.
[[noreturn]] void endRun(int status, std::unique_ptr<GrivelleApp> window,
                         const std::function<void()> &release = {});

}  // namespace screens
