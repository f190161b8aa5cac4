// The photo crop page on large photos: bytes to the located box for a 12- and a
// 48-megapixel JPEG made from the given photo, a scan to the grid, the longest stall of
// the UI thread meanwhile and the peak memory.
//
//   bench_photo_crop <photo.jpg> [runs=5]

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "picture_bench_support.h"

#include "screens/crop/grid_crop_screen.h"
#include "widgets/shell/page_stack.h"

using namespace screens;

using bench::median;
using bench::StallMeter;
using bench::waitFor;

int main(int argc, char *argv[]) {
  // Must come before the QApplication, which picks its platform plugin when it is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const auto args = bench::photoArguments(argc, argv, "bench_photo_crop");
  if (!args) return 2;
  const int runs = args->runs;
  // Both pictures are encoded before the stall meter and the clocks start, so only the peak memory
  // can include that work.
  const QByteArray jpeg12 = bench::jpegAt(args->photo, 4000, 3000);
  const QByteArray jpeg48 = bench::jpegAt(args->photo, 8000, 6000);

  bench::AppWindow shell(QSize(1024, 700));
  auto *stack = new widgets::PageStack(&shell.window);
  shell.layout->addWidget(stack);
  // An empty bottom page for popToFirst to come back to after each photo.
  stack->push(new QWidget);
  shell.window.show();

  StallMeter stalls;
  std::vector<double> open12, open48, scans;
  for (int run = 0; run < runs; ++run) {
    for (const QByteArray *bytes : {&jpeg12, &jpeg48}) {
      bool scanned = false;
      QElapsedTimer clock;
      // Started before the page is constructed, so the opening time includes whatever the
      // constructor does with the bytes.
      clock.start();
      QPointer<GridCropScreen> page = new GridCropScreen(*bytes, [&](const ScannedGrid &) {
        scanned = true;
        return new QWidget;
      });
      stack->push(page);
      // A failed photo ends the wait too, so failure is tested again afterwards to tell it from a
      // located box.
      if (!waitFor([&] { return page->cropPx().has_value() || page->failed(); }) ||
          page->failed()) {
        std::fprintf(stderr, "the photo did not open\n");
        return 1;
      }
      (bytes == &jpeg12 ? open12 : open48).push_back(double(clock.nsecsElapsed()) / 1e6);
      if (bytes == &jpeg12) {
        clock.restart();
        page->scan();
        waitFor([&] { return scanned; });
        scans.push_back(double(clock.nsecsElapsed()) / 1e6);
      }
      stack->popToFirst();
      // Carries out deletions still waiting, so that closed pages do not hold their photos into
      // the next opening and raise the peak.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  shell.scope->dispose();
  // The peak is that of the whole process since its start. Linux gives ru_maxrss in kilobytes,
  // hence the division by 1024.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("open12_ms: %.0f open48_ms: %.0f scan_ms: %.0f max_stall_ms: %.0f peak_mb: %.0f\n",
              median(open12), median(open48), median(scans), stalls.worst(),
              double(usage.ru_maxrss) / 1024.0);
  return 0;
}
