// The editable grid's source panel on a large photo: setting a 12-megapixel JPEG made from
// the given photo until the panel draws it, and the longest stall of the UI thread meanwhile.
//
//   bench_source_panel <photo.jpg> [runs=5]

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "picture_bench_support.h"

#include "screens/editable_grid/source_image.h"

using namespace screens;

using bench::median;
using bench::StallMeter;
using bench::waitFor;

int main(int argc, char *argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const auto args = bench::photoArguments(argc, argv, "bench_source_panel");
  if (!args) return 2;
  const int runs = args->runs;
  const QByteArray jpeg12 = bench::jpegAt(args->photo, 4000, 3000);

  bench::AppWindow shell(QSize(512, 700));
  auto *panel = new detail::SourcePanel({}, &shell.window);
  shell.layout->addWidget(panel);
  shell.window.show();
  QCoreApplication::processEvents();

  std::vector<double> shown;
  double worst = 0;
  for (int run = 0; run < runs; ++run) {
    panel->setImage(std::nullopt);
    QCoreApplication::processEvents();
    // A fresh copy of the bytes each run, so that none is taken for the last.
    const QByteArray bytes(jpeg12.constData(), jpeg12.size());
    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    panel->setImage(bytes);
    panel->repaint();
    if (!waitFor([&] { return !panel->loading(); }) || !panel->showsPicture()) {
      std::fprintf(stderr, "the photo did not show\n");
      return 1;
    }
    panel->repaint();
    shown.push_back(double(clock.nsecsElapsed()) / 1e6);
    // The meter ticks at least once after the last of the work, even where none was waited for.
    waitFor([&] { return clock.elapsed() > shown.back() + 20; });
    worst = std::max(worst, stalls.worst());
  }
  shell.scope->dispose();
  std::printf("shown12_ms: %.0f max_stall_ms: %.0f\n", median(shown), worst);
  return 0;
}
