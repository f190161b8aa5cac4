#pragma once

#include <QImage>
#include <QPainter>
#include <QString>

#include <optional>

#include "screens/sharing/frame_source.h"
#include "widgets/common/qr_code.h"

namespace screen_test {

// A camera played by the test: frames and failures when it says, and a stop that ends
// only when it says.
class PlayedFrames : public screens::FrameSource {
 public:
  void start() override {
    started = true;
    if (failure) emit failed(*failure, QStringLiteral("played failure"));
  }
  void stop() override { stopAsked = true; }

  void play(const QImage &image) { emit frame(image); }
  void finishStop() { emit stopped(); }

  std::optional<Failure> failure;
  bool started = false;
  bool stopAsked = false;
};

// A 1280 x 720 camera frame with the text's code in the middle, drawn `side` across.
inline QImage frameShowing(const std::optional<QString> &text, int side = 420) {
  QImage frame(1280, 720, QImage::Format_RGB32);
  frame.fill(QColor(90, 90, 90));
  if (!text) return frame;
  const QImage code = widgets::renderQr(*widgets::encodeQr(*text), side);
  QPainter painter(&frame);
  painter.drawImage(QPoint((1280 - side) / 2, (720 - side) / 2), code);
  return frame;
}

}  // namespace screen_test
