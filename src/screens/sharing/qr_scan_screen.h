#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "screens/sharing/frame_source.h"

class QStackedLayout;

namespace screens {

// Reads QR codes from frames on a worker thread, one frame at a time: frames that come
// while one is read are dropped. A capture equal to the one just reported is not repeated.
class QrFrameReader : public QObject {
  Q_OBJECT

 public:
  explicit QrFrameReader(QObject *parent = nullptr);

  void read(const QImage &frame);
  bool busy() const { return busy_; }

 signals:
  // The texts of the codes in one frame, none of them missing.
  void captured(const std::vector<QString> &texts);

 private:
  bool busy_ = false;
  std::vector<QString> last_;
};

namespace detail {

// The first text of a capture that is not empty.
std::optional<QString> firstText(const std::vector<QString> &texts);

// What the page shows when the camera cannot run.
class ScanUnavailable : public QWidget {
  Q_OBJECT

 public:
  ScanUnavailable(FrameSource::Failure error, QWidget *parent = nullptr);

  FrameSource::Failure error() const { return error_; }
  QString message() const;
  void retranslate();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  FrameSource::Failure error_;
  QWidget *icon_ = nullptr;
  QWidget *text_ = nullptr;
  QWidget *back_ = nullptr;
};

// The latest frame scaled to cover, the aiming frame and the instruction over it.
class ScanView : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  void show(const QImage &frame);
  const QImage &frame() const { return frame_; }
  void setInstruction(const QString &text);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QImage frame_;
  QString instruction_;
};

}  // namespace detail

// The scan page: takes the first QR code the camera sees and closes with its text once
// the camera has stopped.
class QrScanScreen : public QWidget {
  Q_OBJECT

 public:
  explicit QrScanScreen(QWidget *parent = nullptr, FrameSourceFactory sources = {});
  ~QrScanScreen() override;

  bool handled() const { return handled_; }
  // The panel shown in place of the camera, if any.
  detail::ScanUnavailable *unavailable() const { return unavailable_; }
  detail::ScanView *view() const { return view_; }

 protected:
  bool event(QEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void onDetect(const std::vector<QString> &texts);
  void showUnavailable(FrameSource::Failure error);

  std::unique_ptr<FrameSource> source_;
  QrFrameReader reader_;
  bool handled_ = false;
  QWidget *appBar_ = nullptr;
  QStackedLayout *body_ = nullptr;
  detail::ScanView *view_ = nullptr;
  detail::ScanUnavailable *unavailable_ = nullptr;
};

// Opens the scan page on the root page stack; `done` gets the scanned text, or nothing
// when the page was left without a code.
void scanQrPuzzle(QWidget *context, std::function<void(std::optional<QString>)> done,
                  FrameSourceFactory sources = {});

}  // namespace screens
