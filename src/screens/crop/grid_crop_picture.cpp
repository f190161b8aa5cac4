/*
 * Decodes a picture from bytes, turns and crops it, and hands the pixels to the puzzle readers.
 * cropToRgba is the common step: locating, scanning and PNG output all start from its packed
 * pixels. Locating works on the smaller preview and scales its find back to the full picture,
 * while scanning crops the picture it is given. Failures come back as empty values, and no state
 * is kept between calls.
 */
#include "screens/crop/grid_crop_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

#include "puzzle/binding/photo_recognition.h"
#include "screens/crop/grid_crop_geometry.h"

namespace screens {

namespace {

constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;
constexpr qint64 kMaxPixels = 64LL * 1000 * 1000;
constexpr qint64 kJpegScaledPixels = 24LL * 1000 * 1000;
constexpr int kLocateSide = 2048;

bool isJpeg(const QByteArray &format) { return format == "jpeg" || format == "jpg"; }

// A JPEG's data ends with its end-of-image marker (trailing padding allowed).
bool jpegComplete(const QByteArray &bytes) {
  // Looks for the marker in the last 4096 bytes only, or in all of a shorter file. A missing
  // marker gives -1, which is below any value of from.
  const qsizetype from = std::max<qsizetype>(0, bytes.size() - 4096);
  return bytes.lastIndexOf(QByteArrayView("\xFF\xD9", 2)) >= from;
}

}  // namespace

std::optional<QImage> decodePicture(const QByteArray &bytes) {
  if (bytes.isEmpty() || bytes.size() > kMaxBytes) return std::nullopt;
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  // Format and size are asked for before read(), so a picture over the cap is refused before its
  // pixels are decoded.
  const QByteArray format = reader.format();
  const QSize size = reader.size();
  if (format.isEmpty() || !size.isValid() || size.isEmpty()) return std::nullopt;
  const qint64 pixels = qint64(size.width()) * size.height();
  if (isJpeg(format)) {
    if (!jpegComplete(bytes)) return std::nullopt;
    if (pixels > kJpegScaledPixels) {
      // The root spreads the reduction over both sides: 8000x6000 is 48 million pixels, f is about
      // 0.707, and the result is 5656x4242. The scaled size must be set before read().
      const double f = std::sqrt(double(kJpegScaledPixels) / double(pixels));
      reader.setScaledSize(
          QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f))));
    }
  } else if (pixels > kMaxPixels) {
    return std::nullopt;
  }
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

QImage rotateImage90(const QImage &image, bool left) {
  // Positive angles turn clockwise because y points down. Width and height swap, so boxes measured
  // in the old picture no longer apply.
  return image.transformed(QTransform().rotate(left ? -90 : 90));
}

std::optional<RgbaPixels> cropToRgba(const QImage &image, const QRectF &rect) {
  const int w = int(std::lround(rect.width()));
  const int h = int(std::lround(rect.height()));
  if (w <= 0 || h <= 0 || image.isNull()) return std::nullopt;
  // Whole source pixels around the box, scaled once into the crop's size.
  const QRect source = rect.toAlignedRect().intersected(image.rect());
  if (source.isEmpty()) return std::nullopt;
  QImage out = image.copy(source);
  if (out.size() != QSize(w, h)) {
    out = out.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  out.convertTo(QImage::Format_RGBA8888);
  // Also catches a copy, scaling or conversion that ran out of memory.
  if (out.isNull()) return std::nullopt;
  RgbaPixels pixels{QByteArray(qsizetype(w) * h * 4, Qt::Uninitialized), w, h};
  // Copied row by row, so the result is packed whatever the line length of out.
  for (int y = 0; y < h; ++y) {
    memcpy(pixels.bytes.data() + qsizetype(y) * w * 4, out.constScanLine(y), size_t(w) * 4);
  }
  return pixels;
}

namespace {

std::optional<QByteArray> pngOf(const RgbaPixels &pixels) {
  // Borrows the bytes of pixels without copying, so they must outlive the write below.
  const QImage view(reinterpret_cast<const uchar *>(pixels.bytes.constData()), pixels.width,
                    pixels.height, pixels.width * 4, QImage::Format_RGBA8888);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setQuality(60);  // a quicker, slightly larger file
  if (!writer.write(view)) return std::nullopt;
  return png;
}

}  // namespace

std::optional<QByteArray> cropToPng(const QImage &image, const QRectF &rect) {
  std::optional<RgbaPixels> pixels = cropToRgba(image, rect);
  if (!pixels) return std::nullopt;
  return pngOf(*pixels);
}

QImage previewImage(const QImage &image) {
  const int side = std::max(image.width(), image.height());
  // A small enough picture is returned as it is and never enlarged; 4096x3072 becomes 2048x1536.
  if (side <= kLocateSide) return image;
  return image.scaled(image.size() * (double(kLocateSide) / side), Qt::KeepAspectRatio,
                      Qt::SmoothTransformation);
}

std::optional<QRectF> locateGrid(const QImage &preview, QSize fullSize) {
  if (preview.isNull() || fullSize.isEmpty()) return std::nullopt;
  // Cropping to the whole preview serves here to convert it into packed RGBA.
  std::optional<RgbaPixels> pixels =
      cropToRgba(preview, QRectF(0, 0, preview.width(), preview.height()));
  if (!pixels) return std::nullopt;
  std::optional<std::array<int, 4>> found =
      puzzle::locateSudokuGridPixels(pixels->bytes, pixels->width, pixels->height);
  if (!found) return std::nullopt;
  // One factor per axis, because the preview's sides were rounded separately. With a full width of
  // 4096 and a preview of 2048, a left edge at 100 becomes 200.
  const double bx = double(fullSize.width()) / preview.width();
  const double by = double(fullSize.height()) / preview.height();
  const QRectF box(QPointF((*found)[0] * bx, (*found)[1] * by),
                   QPointF((*found)[2] * bx, (*found)[3] * by));
  // The smallest-size test thus applies to full picture pixels, and can still turn a find into
  // none.
  return squareAroundLocated(box);
}

ScanRead scanCrop(const QImage &image, const QRectF &px) {
  ScanRead read;
  // One crop feeds the three readers and the PNG, so the PNG holds exactly the pixels that were
  // read. If the crop fails, the fields keep their empty defaults; a reader that finds nothing
  // does not stop the others.
  if (std::optional<RgbaPixels> rgba = cropToRgba(image, px)) {
    read.digits = puzzle::recognizeSudokuGridPixels(rgba->bytes, rgba->width, rgba->height);
    read.regions = puzzle::detectSudokuRegionsPixels(rgba->bytes, rgba->width, rgba->height);
    read.x = puzzle::detectSudokuXPixels(rgba->bytes, rgba->width, rgba->height);
    read.png = pngOf(*rgba);
  }
  return read;
}

}  // namespace screens
