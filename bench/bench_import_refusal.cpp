// The import page on a text the engine's count cannot settle (the first line of the file):
// handed over as a link, pasted and scanned, the time until it is refused and the longest
// stall of the UI thread meanwhile.
//
//   bench_import_refusal <text file> [runs=5]

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "picture_bench_support.h"

#include "screens/sharing/import_screen.h"

using namespace screens;

using bench::median;
using bench::StallMeter;
using bench::waitFor;

int main(int argc, char *argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <text file> [runs]\n", argv[0]);
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  const QString text = QString::fromUtf8(file.readLine()).trimmed();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  struct Road {
    const char *name;
    std::function<void(ImportScreen &)> bring;
  };
  const std::vector<Road> roads = {
      {"link", [&](ImportScreen &) {}},
      {"paste",
       [&](ImportScreen &page) {
         QGuiApplication::clipboard()->setText(text);
         page.findChild<QPushButton *>(QStringLiteral("pasteButton"))->click();
       }},
      {"scan",
       [&](ImportScreen &page) {
         page.findChild<QPushButton *>(QStringLiteral("scanButton"))->click();
       }},
  };
  double slowest = 0, worst = 0;
  for (const Road &road : roads) {
    std::vector<double> refused;
    double roadWorst = 0;
    for (int run = 0; run < runs; ++run) {
      bench::AppWindow shell(QSize(720, 900));
      shell.window.show();
      QCoreApplication::processEvents();
      StallMeter stalls;
      QElapsedTimer clock;
      clock.start();
      // A link handed to the app opens a page that reads it after its first frame.
      ImportScreenHooks hooks;
      hooks.scan = [&](QWidget *, std::function<void(std::optional<QString>)> done) { done(text); };
      const bool link = road.name == std::string_view("link");
      auto *page =
          new ImportScreen(link ? std::optional(text) : std::nullopt, nullptr, std::move(hooks));
      shell.layout->addWidget(page);
      road.bring(*page);
      if (!waitFor([&] { return page->result().has_value(); }) || page->result()->accepted()) {
        std::fprintf(stderr, "%s: no refusal\n", road.name);
        return 1;
      }
      refused.push_back(double(clock.nsecsElapsed()) / 1e6);
      waitFor([&] { return clock.elapsed() > refused.back() + 20; });
      roadWorst = std::max(roadWorst, stalls.worst());
      shell.scope->dispose();
    }
    std::printf("%s: refused_ms median %.0f max %.0f  max_stall_ms %.0f\n", road.name,
                median(refused), *std::max_element(refused.begin(), refused.end()), roadWorst);
    slowest = std::max(slowest, *std::max_element(refused.begin(), refused.end()));
    worst = std::max(worst, roadWorst);
  }
  std::printf("refused_max_ms: %.0f max_stall_ms: %.0f\n", slowest, worst);
  return 0;
}
