// bench_bug_report [photo] [width height] [ratio]: opens the bug report over the settings
// page at the window size (1920x1080) and display ratio (2), with the photo (default: a
// 12-megapixel camera JPEG made here) as the last scan's source, then sends it to a closed
// port. Times the tap to the form shown and the user-interface thread's longest stall.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "screens/bug_report/bug_report_overlay.h"
#include "screens/settings/settings_screen.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/page_stack.h"

namespace {

// The gradients in red and green compress well, but the random blue value of each pixel does not,
// so the JPEG stays large, as a detailed photo would. The noise comes from the global generator,
// so the byte count differs a little from run to run.
QByteArray cameraPhoto() {
  QImage image(4000, 3000, QImage::Format_RGB32);
  auto *random = QRandomGenerator::global();
  for (int y = 0; y < image.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      line[x] = qRgb((x * 255) / image.width(), (y * 255) / image.height(),
                     static_cast<int>(random->bounded(256)));
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return jpeg;
}

// Runs the event loop until `done`, recording the longest gap between timer ticks.
bool runUntil(const std::function<bool()> &done, double &stallMs, int timeoutMs = 60000) {
  // `stallMs` is only ever raised here, never reset, so a caller that passes the same variable
  // again gets the longest gap over all those calls. The timer ticks every millisecond, so an idle
  // loop records gaps of about that length, and a handler that blocks for 80 ms shows up as a gap
  // of at least 80.
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed();
  QTimer tick;
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    stallMs = std::max(stallMs, (now - last) / 1e6);
    last = now;
  });
  tick.start();
  // `done` is tested before the first pass, so a condition that already holds returns without
  // handling events.
  while (!done() && clock.elapsed() < timeoutMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  // Asking again separates a timeout (false) from a condition met during the last pass.
  return done();
}

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QByteArray photo;
  if (argc > 1) {
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 1;
    }
    photo = file.readAll();
  } else {
    photo = cameraPhoto();
  }
  // Width and height count only as a pair: with a photo and one number, both defaults stay.
  const int width = argc > 3 ? std::atoi(argv[2]) : 1920;
  const int height = argc > 3 ? std::atoi(argv[3]) : 1080;
  const double ratio = argc > 4 ? std::atof(argv[4]) : 2.0;

  QTemporaryDir dir;
  QWidget window;
  window.resize(width, height);
  LocalizationScope::install(&window, lookupAppLocalizations(QLocale(QLocale::English)));
  auto *scope = new widgets::AppScope(&window, {dir.path(), {}, {}});
  auto *stack = new widgets::PageStack;
  stack->push(new screens::SettingsScreen(false));
  auto *overlay = new screens::BugReportOverlay(stack, &window);
  auto *layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(overlay);
  double ignored = 0;
  // The settings are waited for before one of them is changed below.
  runUntil([scope] { return scope->settings().loaded(); }, ignored);
  scope->settings().setBugReporting(true);
  scope->engine().setCropSource(photo);
  overlay->setDevicePixelRatioForTest(ratio);
  quint16 closedPort = 0;
  {
    // Listening without a port number lets the system pick a free one. The probe closes at the end
    // of this block, so later connections to that port find no listener and the send ends without
    // a network round trip.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    closedPort = probe.serverPort();
  }
  overlay->setSenderSetup([closedPort](screens::BugReportSender &sender) {
    sender.setEndpointForTest(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)));
  });
  window.show();
  // The condition never holds, so this simply runs the event loop for 200 ms and lets the window
  // settle before the first round.
  runUntil([] { return false; }, ignored, 200);

  std::vector<double> opens, sends;
  double bodyMs = 0;
  qsizetype bodyBytes = 0;
  // Shared by the open and send waits of all rounds, so the printed stall is the worst of either.
  double stall = 0;
  for (int round = 0; round < 5; ++round) {
    QElapsedTimer clock;
    clock.start();
    overlay->button()->click();
    if (!runUntil([overlay] { return overlay->reportOpen(); }, stall)) return 2;
    opens.push_back(clock.nsecsElapsed() / 1e6);
    screens::detail::BugReportForm *form = overlay->form();
    // Built once, on this thread and between two waits, so its cost enters neither the open and
    // send times nor the stall.
    if (round == 0) {
      clock.restart();
      bodyMs = 0;
      const QByteArray body = screens::bugReportBody(form->texts(), overlay->material());
      bodyMs = clock.nsecsElapsed() / 1e6;
      bodyBytes = body.size();
    }
    clock.restart();
    form->send();
    if (!runUntil([form] { return !form->sending(); }, stall)) return 3;
    sends.push_back(clock.nsecsElapsed() / 1e6);
    overlay->closeReport();
    // Closing gets 50 ms of events before the next click, and its gaps go to `ignored`.
    runUntil([] { return false; }, ignored, 50);
  }
  // After sorting, index 2 is the median of the five rounds.
  std::sort(opens.begin(), opens.end());
  std::sort(sends.begin(), sends.end());
  std::printf("window %dx%d ratio %.1f, photo %lld bytes, 5 rounds\n", width, height, ratio,
              static_cast<long long>(photo.size()));
  std::printf("request body (on the pool in the app): %.1f ms, %lld bytes\n", bodyMs,
              static_cast<long long>(bodyBytes));
  std::printf("send (body with the photo re-encoded, to a closed port) median ms: %.1f\n",
              sends[2]);
  std::printf("open_ms: %.1f stall_ms: %.1f\n", opens[2], stall);
  return 0;
}
