// bench_startup <grivelle executable> [runs]: the root view from its making to its first
// painted frame, and a second launch with a link to the import page of the running one.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/single_instance.h"
#include "screens/sharing/import_screen.h"
#include "screens/shell/grivelle_app.h"
#include "widgets/shell/page_stack.h"

namespace {

// Notes the first paint of any widget of the window.
class FirstPaint : public QObject {
 public:
  // Stays true once set, so each run needs a new object.
  bool painted = false;

 protected:
  // Installed on the application, the filter sees events before their receivers do. Returning
  // false passes them on, so the paint still happens. The caller reads its clock once the event
  // pass that delivered the paint has returned.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) painted = true;
    return false;
  }
};

// Polls between short event passes. The condition is asked once more at the end, so one that came
// true in the last pass still counts as met after the deadline.
bool waitUntil(const std::function<bool()> &done, int ms = 20000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  return done();
}

// Averages the two middle values of an even count: for 10 runs, those at index 4 and 5. The list
// must not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_startup <grivelle executable> [runs]\n");
    return 2;
  }
  const QString executable = QString::fromLocal8Bit(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const QString link = QStringLiteral(
      "grivelle://import?c="
      "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79");

  std::vector<double> startup;
  for (int run = 0; run < runs; ++run) {
    // A new folder per run means that no start finds files left by the one before.
    QTemporaryDir storage;
    FirstPaint watch;
    // In place before the window exists, so the first paint cannot slip by.
    app.installEventFilter(&watch);
    QElapsedTimer clock;
    // Starts before the constructor, so building the window is part of the startup time.
    clock.start();
    auto window =
        std::make_unique<screens::GrivelleApp>(widgets::AppScope::Options{storage.path(), {}, {}});
    window->resize(1024, 700);
    window->show();
    if (!waitUntil([&] { return watch.painted; })) {
      std::fprintf(stderr, "no frame was painted\n");
      return 1;
    }
    startup.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    app.removeEventFilter(&watch);
    window.reset();
    // Runs the deletions the old window has posted, so they do not fall into the next run's time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QTemporaryDir storage;
  QTemporaryDir runtime;
  QTemporaryDir home;
  // A runtime folder is expected to be open to its owner alone.
  QFile::setPermissions(runtime.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  screens::GrivelleApp window(widgets::AppScope::Options{storage.path(), {}, {}});
  window.resize(1024, 700);
  window.show();
  // This process plays the running app. The launched one gets the same folder through
  // XDG_RUNTIME_DIR below, which is how the two can meet.
  platform::SingleInstance server(runtime.path(), storage.path());
  if (!server.listen()) {
    std::fprintf(stderr, "could not listen in %s\n", qPrintable(runtime.path()));
    return 1;
  }
  QObject::connect(&server, &platform::SingleInstance::linkReceived, &window,
                   [&window](const QString &text) { window.handleIncomingUri(text); });
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  // An empty home keeps the launched process away from the user's own files.
  environment.insert(QStringLiteral("HOME"), home.path());
  std::vector<double> handover;
  for (int run = 0; run < runs; ++run) {
    // Without this the import page of the last run would still be on top, and the wait below would
    // end at once.
    window.rootStack()->popToFirst();
    QProcess second;
    second.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    // The time includes starting the process as well as passing on the link.
    second.start(executable, {link});
    if (!waitUntil([&] {
          return dynamic_cast<screens::ImportScreen *>(window.rootStack()->topPage()) != nullptr;
        })) {
      std::fprintf(stderr, "the link never reached the import page\n");
      return 1;
    }
    handover.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    // The time is already taken. Waiting here keeps launches from overlapping, and destroying a
    // QProcess that still runs would kill its process.
    waitUntil([&] { return second.state() == QProcess::NotRunning; });
  }

  std::printf("runs: %d\n", runs);
  std::printf("startup_ms: min %.1f max %.1f\n", *std::min_element(startup.begin(), startup.end()),
              *std::max_element(startup.begin(), startup.end()));
  std::printf("handover_ms: min %.1f max %.1f\n",
              *std::min_element(handover.begin(), handover.end()),
              *std::max_element(handover.begin(), handover.end()));
  std::printf("startup_ms: %.1f handover_ms: %.1f\n", median(startup), median(handover));
  return 0;
}
