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

namespace screens {

namespace detail {

// A picture decoded once from its bytes, as the crop page decodes it (decodePicture);
// bytes it refuses give a null image.
class SourcePicture {
 public:
  // The same bytes give the cached image; new bytes decode once more.
  const QImage &imageFor(const QByteArray &bytes);
  // Scaled to fit `size`, cached until the size or the bytes change.
  const QPixmap &scaledFor(const QByteArray &bytes, QSize size);

 private:
  bool decoded_ = false;
  QByteArray bytes_;
  QImage image_;
  QSize scaledSize_;
  QPixmap scaled_;
};

// The source image beside or above the grid: an attach button, or the captioned picture.
class SourcePanel : public QWidget {
  Q_OBJECT
 public:
  SourcePanel(std::function<void()> onAttach, QWidget *parent = nullptr);
  void setImage(std::optional<QByteArray> bytes);
  bool showsPicture() const { return hasPicture_; }
  void retranslate();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  QRect pictureFrame() const;
  void openViewer();

  std::function<void()> onAttach_;
  std::optional<QByteArray> bytes_;
  bool hasPicture_ = false;
  bool initialised_ = false;
  SourcePicture picture_;
  QPushButton *attach_;
  QLabel *caption_;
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
