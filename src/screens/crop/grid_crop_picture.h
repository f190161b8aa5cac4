#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <array>
#include <optional>

namespace screens {

// The picture work of the crop page; each runs on any thread.

// Tightly packed RGBA pixels, rows top to bottom.
struct RgbaPixels {
  QByteArray bytes;
  int width = 0;
  int height = 0;
};

// The first frame, turned upright by its orientation tag. None for undecodable or
// truncated data, over 64 MiB of bytes, or a picture over the pixel cap; a JPEG over
// 24 megapixels decodes scaled down to that. Reads within the allocation limit the app
// sets at start-up (util::setPictureAllocationLimit).
std::optional<QImage> decodePicture(const QByteArray &bytes);

// The picture turned a quarter to the left (counter-clockwise) or to the right.
QImage rotateImage90(const QImage &image, bool left);

// The part of the picture inside `rect` scaled into round(width) x round(height) pixels;
// none when either is below 1.
std::optional<RgbaPixels> cropToRgba(const QImage &image, const QRectF &rect);
std::optional<QByteArray> cropToPng(const QImage &image, const QRectF &rect);

// A copy of at most 2048 pixels a side, for showing and locating.
QImage previewImage(const QImage &image);

// The grid square found in a picture of `fullSize` (picture pixels), or none, looked for
// in its preview.
std::optional<QRectF> locateGrid(const QImage &preview, QSize fullSize);

// What a scan of the crop read.
struct ScanRead {
  std::optional<std::array<int, 81>> digits;
  std::optional<std::array<int, 81>> regions;
  bool x = false;
  std::optional<QByteArray> png;
};
ScanRead scanCrop(const QImage &image, const QRectF &px);

}  // namespace screens
