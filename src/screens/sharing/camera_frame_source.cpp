/*
 * Delivers camera pictures through Qt Multimedia: start() picks a device and joins it to a video
 * sink, whose frames are emitted as images. stop() ends them and reports `stopped` once the camera
 * is inactive. An instance serves one run, as stopping_ is never cleared.
 */
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include "screens/sharing/frame_source.h"

namespace screens {

namespace {

class CameraFrameSource : public FrameSource {
 public:
  void start() override {
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) {
      failLater(Failure::noDevice, QStringLiteral("no camera"));
      return;
    }
    QCameraDevice chosen = QMediaDevices::defaultVideoInput();
    // The first front or unspecified camera wins; otherwise the default stays.
    for (const QCameraDevice &device : inputs) {
      if (device.position() == QCameraDevice::FrontFace ||
          device.position() == QCameraDevice::UnspecifiedPosition) {
        chosen = device;
        break;
      }
    }
    if (chosen.isNull()) chosen = inputs.first();
    camera_ = new QCamera(chosen, this);
    sink_ = new QVideoSink(this);
    session_.setCamera(camera_);
    session_.setVideoSink(sink_);
    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
      const QString lower = text.toLower();
      const bool denied = lower.contains(u"denied") || lower.contains(u"permission");
      emit failed(denied ? Failure::denied : Failure::other, text);
    });
    // Going inactive counts as `stopped` only after stop() was called.
    connect(camera_, &QCamera::activeChanged, this, [this](bool active) {
      if (!active && stopping_) emit stopped();
    });
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &videoFrame) {
      if (stopping_) return;
      const QImage image = videoFrame.toImage();
      if (!image.isNull()) emit frame(image);
    });
    camera_->start();
  }

  void stop() override {
    // Set before camera_->stop(), so the activeChanged it causes is recognised.
    stopping_ = true;
    // An inactive camera will send no activeChanged, so `stopped` is emitted from the event loop
    // instead.
    if (!camera_ || !camera_->isActive()) {
      QTimer::singleShot(0, this, [this] { emit stopped(); });
      return;
    }
    camera_->stop();
  }

 private:
  // Emits after start() has returned; destroying the source first cancels it.
  void failLater(Failure failure, const QString &detail) {
    QTimer::singleShot(0, this, [this, failure, detail] { emit failed(failure, detail); });
  }

  QMediaCaptureSession session_;
  QCamera *camera_ = nullptr;
  QVideoSink *sink_ = nullptr;
  bool stopping_ = false;
};

}  // namespace

std::unique_ptr<FrameSource> makeCameraSource() { return std::make_unique<CameraFrameSource>(); }

}  // namespace screens
