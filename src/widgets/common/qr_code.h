#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace widgets {

// The modules of a QR code, row by row, without a quiet zone.
struct QrMatrix {
  int size = 0;
  std::vector<bool> dark;

  bool at(int x, int y) const { return dark[static_cast<size_t>(y * size + x)]; }
};

// The text as a QR code at error-correction level M; the version follows the length.
// Nothing for a text too long for any version.
std::optional<QrMatrix> encodeQr(const QString &text);

// A white square of `side` logical pixels at the ratio, the code centred in it behind a
// margin of 10: every module the same whole number of device pixels, no smoothing.
QImage renderQr(const QrMatrix &matrix, int side, qreal devicePixelRatio = 1.0);

// The text of the first QR code found in the image, or nothing.
std::optional<QString> readQrCode(const QImage &image);
// The texts of every QR code found in the image, in the reader's order.
std::vector<QString> readQrCodes(const QImage &image);

// A QR code of a text at a side set by its owner.
class QrCodeView : public QWidget {
  Q_OBJECT

 public:
  explicit QrCodeView(QWidget *parent = nullptr);

  void setText(const QString &text);
  const QString &text() const { return text_; }
  void setSide(int side);
  int side() const { return side_; }

  QSize sizeHint() const override { return {side_, side_}; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QString text_;
  std::optional<QrMatrix> matrix_;
  int side_ = 200;
};

}  // namespace widgets
