#pragma once

// Shared by the benchmarks that time pages on large photos.

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "widgets/shell/app_scope.h"

namespace bench {

inline QByteArray jpegOf(const QImage &image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  writer.write(image);
  return bytes;
}

// The photo stretched to `width` x `height`, as a JPEG of quality 90.
inline QByteArray jpegAt(const QImage &photo, int width, int height) {
  return jpegOf(photo.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

struct PhotoArguments {
  QImage photo;
  int runs = 5;
};

// "<name> <photo.jpg> [runs]": the photo and the run count, or nothing once the fault is told.
inline std::optional<PhotoArguments> photoArguments(int argc, char **argv, const char *name) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <photo.jpg> [runs]\n", name);
    return std::nullopt;
  }
  PhotoArguments out{QImage(QString::fromLocal8Bit(argv[1])),
                     argc > 2 ? std::max(1, std::atoi(argv[2])) : 5};
  if (out.photo.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return std::nullopt;
  }
  return out;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The longest gap between ticks of a 2 ms timer, less the interval.
class StallMeter {
 public:
  StallMeter() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double gap = double(clock_.nsecsElapsed()) / 1e6;
      clock_.restart();
      worst_ = std::max(worst_, gap - 2);
    });
    timer_.start(2);
    clock_.start();
  }
  double worst() const { return worst_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  double worst_ = 0;
};

// Runs the event loop until `done` holds or a minute has passed.
inline bool waitFor(const std::function<bool()> &done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  return done();
}

// A window dressed as the app dresses its own: the app-wide objects in an AppScope and the
// English catalog. Pages go into `layout`; `scope` is disposed before the window closes.
struct AppWindow {
  explicit AppWindow(QSize size) {
    window.resize(size);
    scope = new widgets::AppScope(&window);
    LocalizationScope::install(&window, lookupAppLocalizations(QLocale(QStringLiteral("en"))));
    layout = new QVBoxLayout(&window);
  }

  QWidget window;
  widgets::AppScope *scope = nullptr;
  QVBoxLayout *layout = nullptr;
};

}  // namespace bench
