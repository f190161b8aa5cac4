#pragma once

#include <QByteArray>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace widgets {
class Spinner;
}

namespace screens {

namespace detail {

// A picture decoded from its bytes on the thread pool, as the crop page decodes it
// (decodePicture), with a copy scaled to fit where it is shown, made there too. Bytes it
// refuses give a null image. Results come back on the UI thread while this lives; one for
// bytes or a size since replaced is dropped.
class SourcePicture : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // New bytes start a decode and drop the image held; the bytes held change nothing.
  void setBytes(const QByteArray &bytes);
  void clear();
  bool decoding() const { return decoding_; }
  // Null while decoding, without bytes, or for refused bytes.
  const QImage &image() const { return image_; }
  // Makes the copy scaled to fit `size`, now and for each image to come.
  void fitTo(QSize size);
  bool scaling() const { return scaling_; }
  // The copy made last, for this image; null before the first.
  const QPixmap &scaled() const { return scaled_; }

 signals:
  void decoded();
  void scaledChanged();

 private:
  void scale();

  bool hasBytes_ = false;
  QByteArray bytes_;
  bool decoding_ = false;
  bool scaling_ = false;
  quint64 decodeSerial_ = 0;
  quint64 scaleSerial_ = 0;
  QImage image_;
  QSize fit_;
  QPixmap scaled_;
};

// The source image beside or above the grid: an attach button, or the captioned picture.
// While the picture decodes the panel keeps the picture's layout with a spinner in its frame.
// The button's text on one line where it fits the width, else on two, broken at the space
// nearest its middle.
void fitButtonText(QPushButton *button, const QString &text, int width);

class SourcePanel : public QWidget {
  Q_OBJECT
 public:
  SourcePanel(std::function<void()> onAttach, QWidget *parent = nullptr);
  void setImage(std::optional<QByteArray> bytes);
  // A decoded picture, which opens the viewer when tapped.
  bool showsPicture() const { return !picture_->image().isNull(); }
  bool decoding() const { return picture_->decoding(); }
  // Decoding, or making the copy for the panel's size.
  bool loading() const { return picture_->decoding() || picture_->scaling(); }
  void retranslate();

 signals:
  // The decode for the bytes set ended: the picture shows, or the attach button.
  void decoded();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  QRect pictureFrame() const;
  void showState();
  void openViewer();

  std::function<void()> onAttach_;
  std::optional<QByteArray> bytes_;
  bool initialised_ = false;
  SourcePicture *picture_;
  QPushButton *attach_;
  QString attachText_;
  QLabel *caption_;
  widgets::Spinner *spinner_;
};

// A full-window page that shows a picture to pan and zoom.
class SourceImagePage : public QWidget {
  Q_OBJECT
 public:
  SourceImagePage(const QImage &image, const QString &title, QWidget *parent = nullptr);
  QGraphicsView *view() const { return view_; }

 private:
  QGraphicsView *view_;
};

// Zooms with the wheel or a pinch around the pointer and pans by dragging.
class ZoomView : public QGraphicsView {
  Q_OBJECT
 public:
  using QGraphicsView::QGraphicsView;
  qreal zoom() const { return transform().m11(); }

 protected:
  void wheelEvent(QWheelEvent *event) override;
  bool viewportEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  bool fitted_ = true;
};

}  // namespace detail

}  // namespace screens
