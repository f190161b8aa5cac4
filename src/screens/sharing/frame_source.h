#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace screens {

// Pictures from a camera, one signal per frame, on the user-interface thread.
class FrameSource : public QObject {
  Q_OBJECT

 public:
  enum class Failure { noDevice, denied, other };

  using QObject::QObject;

  virtual void start() = 0;
  // Ends the frames; `stopped` follows once the device is off.
  virtual void stop() = 0;

 signals:
  void frame(const QImage &image);
  void failed(screens::FrameSource::Failure failure, const QString &detail);
  void stopped();
};

using FrameSourceFactory = std::function<std::unique_ptr<FrameSource>()>;

// The camera: the front or unspecified one when there is one, else the default input.
std::unique_ptr<FrameSource> makeCameraSource();

}  // namespace screens
