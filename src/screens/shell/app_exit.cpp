#include "screens/shell/app_exit.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "models/folder_writer.h"
#include "screens/shell/grivelle_app.h"
#include "util/work_pool.h"

namespace screens {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void endOnSignal() {
  char byte;
  [[maybe_unused]] ssize_t got = ::read(signalPipe[0], &byte, 1);
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *root = qobject_cast<GrivelleApp *>(top)) root->closeAnyway();
  QApplication::closeAllWindows();
  // Not quit(), which a window may refuse: this ends nested loops (a modal dialog's) too.
  QCoreApplication::exit(0);
}

}  // namespace

void endOnSignals(QApplication &app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, endOnSignal);
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  struct sigaction hangUp = {};
  if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
    sigaction(SIGHUP, &action, nullptr);
}

void endRun(int status, std::unique_ptr<GrivelleApp> window, const std::function<void()> &release) {
  // The app-wide objects go, workers joined, while the engine library is still bound.
  window.reset();
  // Work still running off the user-interface thread finishes while the engine library is bound.
  util::sharedPool().waitForDone();
  // Files asked to be written are written (and synced) before the process ends.
  models::FolderWriter::shared().waitForPending();
  if (release) release();
  std::fflush(nullptr);
  ::_exit(status);
}

}  // namespace screens
