#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

#include "puzzle/core/puzzle_types.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace widgets {
class AppBar;
class Spinner;
}  // namespace widgets

namespace screens {

// What a scan hands to the editable grid.
struct ScannedGrid {
  std::array<int, 81> clues{};
  puzzle::SudokuAdjType adjType = puzzle::SudokuAdjType::normal;
  std::optional<std::array<int, 81>> groups;
  QByteArray sourceImage;
  QString title;
};

// Builds the page that takes over after a scan (the editable grid, in the app).
using ScanEditorFactory = std::function<QWidget *(const ScannedGrid &)>;

namespace detail {

// A picture with its preview and the grid square found in it; no picture when decoding
// failed.
struct Shown {
  std::optional<QImage> image;
  QImage preview;
  std::optional<QRectF> located;
};

// The picture with the crop box: the mask around the box, its frame and the resize
// handle at its lower-right corner. Reports drags; the page moves the box.
class CropCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit CropCanvas(QWidget *parent = nullptr);

  // Shows the preview of a picture of fullSize pixels.
  void setImage(const QImage *preview, QSize fullSize);
  void setCrop(std::optional<QRectF> crop);
  std::optional<QRectF> crop() const { return crop_; }
  // The resize handle's area, centred on the box's lower-right corner.
  QRectF handleRect() const;
  // The picture keeps this margin from every edge, so the handle shows whole wherever the
  // box lies; the box and the handle are in the canvas's own coordinates.
  static constexpr int kMargin = 14;
  QSizeF viewSize() const;

 signals:
  void moved(double dx, double dy);
  void resized(double dx, double dy);
  void laidOut();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  enum class Drag { none, move, resize };
  void updateCursor(QPointF at);

  const QImage *image_ = nullptr;
  QSize fullSize_;
  std::optional<QRectF> crop_;
  Drag drag_ = Drag::none;
  QPointF last_;
};

}  // namespace detail

// Frames the grid in a photo: finds it, lets the player turn the picture and adjust the
// box, then reads the crop and hands over to the editor page.
class GridCropScreen : public QWidget {
  Q_OBJECT

 public:
  GridCropScreen(QByteArray imageBytes, ScanEditorFactory openEditor,
                          QWidget *parent = nullptr);
  ~GridCropScreen() override;

  const QByteArray &imageBytes() const { return imageBytes_; }
  bool busy() const { return busy_; }
  bool failed() const { return failed_; }
  bool hasPicture() const { return !image_.isNull(); }
  QSize pictureSize() const { return image_.size(); }
  // The box in picture pixels, once made.
  std::optional<QRectF> cropPx() const { return cropPx_; }
  std::optional<QRectF> located() const { return located_; }
  detail::CropCanvas *canvas() const { return canvas_; }
  QAbstractButton *rotateLeftButton() const;
  QAbstractButton *rotateRightButton() const;
  QAbstractButton *scanButton() const;

  void rotate(bool left);
  void scan();

 protected:
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void showPicture(detail::Shown shown);
  void makeCropIfNeeded();
  void moveCrop(double dx, double dy);
  void resizeCrop(double dx, double dy);
  void setBusy(bool busy);
  void refresh();
  void retranslate();
  QSizeF viewSize() const;

  QByteArray imageBytes_;
  ScanEditorFactory openEditor_;
  QImage image_;
  QImage preview_;
  std::optional<QRectF> located_;
  std::optional<QRectF> cropPx_;
  bool busy_ = false;
  bool failed_ = false;

  widgets::AppBar *bar_;
  QLabel *instructions_;
  QStackedLayout *area_;
  QLabel *couldNotOpen_;
  widgets::Spinner *loading_;
  detail::CropCanvas *canvas_;
  QToolButton *rotateLeft_;
  QToolButton *rotateRight_;
  QPushButton *scanButton_;
  widgets::Spinner *scanSpinner_;
};

}  // namespace screens
