#pragma once

// Shared by the benchmarks that time pages on large photos.

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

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

}  // namespace bench
