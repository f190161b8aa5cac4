/*
 * Converts between text and QR codes with ZXing and shows a code in a widget. Text goes through
 * encodeQr() into a matrix of modules, which renderQr() paints as whole device pixels; reading
 * takes an image straight to its texts. The view keeps the matrix and renders it afresh at each
 * paint, so it follows the current pixel ratio.
 */
#include "widgets/common/qr_code.h"

#include <QPainter>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace widgets {

namespace {

// The writer's levels 0..8 run L, L, L, M, M, Q, Q, H, H.
constexpr int kLevelM = 4;
// In logical pixels; renderQr() scales it by the ratio.
constexpr int kMargin = 10;

}  // namespace

std::optional<QrMatrix> encodeQr(const QString &text) {
  try {
    // With no margin and a requested size of 0 by 0, the writer yields one bit per module, so the
    // width is the module count.
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                      .setEncoding(ZXing::CharacterSet::UTF8)
                                      .setEccLevel(kLevelM)
                                      .setMargin(0)
                                      .encode(text.toStdString(), 0, 0);
    QrMatrix matrix;
    matrix.size = bits.width();
    matrix.dark.resize(static_cast<size_t>(matrix.size * matrix.size));
    for (int y = 0; y < matrix.size; ++y)
      for (int x = 0; x < matrix.size; ++x)
        matrix.dark[static_cast<size_t>(y * matrix.size + x)] = bits.get(x, y);
    return matrix;
  } catch (const std::exception &) {
    // The writer throws for a text no version holds.
    return std::nullopt;
  }
}

QImage renderQr(const QrMatrix &matrix, int side, qreal devicePixelRatio) {
  const int device = static_cast<int>(std::lround(side * devicePixelRatio));
  QImage image(device, device, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setDevicePixelRatio(devicePixelRatio);
  const int margin = static_cast<int>(std::lround(kMargin * devicePixelRatio));
  // Returns a plain white square for an empty matrix, which would divide by zero below, and where
  // a module would get less than one pixel.
  if (matrix.size == 0 || device - 2 * margin < matrix.size) return image;
  // Whole division keeps the modules equal, and the remainder widens the border. Side 200 at ratio
  // 1 with 25 modules: 180 / 25 gives 7, the code spans 175 and the offset is 12.
  const int module = (device - 2 * margin) / matrix.size;
  const int offset = (device - module * matrix.size) / 2;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // The image's ratio makes the painter work in logical units; this scale cancels it, so the
  // coordinates below are device pixels.
  painter.scale(1 / devicePixelRatio, 1 / devicePixelRatio);
  for (int y = 0; y < matrix.size; ++y)
    for (int x = 0; x < matrix.size; ++x)
      if (matrix.at(x, y))
        painter.fillRect(offset + x * module, offset + y * module, module, module, Qt::black);
  return image;
}

std::optional<QString> readQrCode(const QImage &image) {
  const std::vector<QString> texts = readQrCodes(image);
  if (texts.empty()) return std::nullopt;
  return texts.front();
}

std::vector<QString> readQrCodes(const QImage &image) {
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  // The view only points into `gray`, which must outlive the reading. The line length is passed
  // because QImage pads rows to 4 bytes: 201 pixels take 204.
  const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                              ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
  std::vector<QString> texts;
  for (const ZXing::Result &result :
       ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode)))
    if (result.isValid()) texts.push_back(QString::fromStdString(result.text()));
  return texts;
}

QrCodeView::QrCodeView(QWidget *parent) : QWidget(parent) { setFixedSize(side_, side_); }

void QrCodeView::setText(const QString &text) {
  // Skips encoding an unchanged text, but a text that failed to encode is tried again.
  if (text == text_ && matrix_) return;
  text_ = text;
  matrix_ = encodeQr(text);
  update();
}

void QrCodeView::setSide(int side) {
  side_ = std::max(0, side);
  setFixedSize(side_, side_);
  update();
}

void QrCodeView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Without a matrix an empty one is drawn, which gives the white square.
  const QImage image = renderQr(matrix_ ? *matrix_ : QrMatrix{}, side_, devicePixelRatioF());
  painter.drawImage(QPoint(0, 0), image);
}

}  // namespace widgets
