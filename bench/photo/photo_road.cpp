#include "photo_road.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ocr_image.h"
#include "sudoku_ocr.h"

namespace ocr = grivelle::ocr;

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

cv::Mat grayOf(const QImage &rgba) {
  return ocr::grayFromRgba(rgba.constBits(), rgba.width(), rgba.height(), 4);
}

}  // namespace

RoadResult runPhotoRoad(const QImage &photo) {
  RoadResult result;
  const QImage rgba = photo.convertToFormat(QImage::Format_RGBA8888);
  auto start = std::chrono::steady_clock::now();
  const auto box = ocr::locateGrid(grayOf(rgba));
  result.locateMs = msSince(start);
  if (!box) return result;
  result.located = true;
  // A square centred on the box, 1.04 times its longer side, cut to the photo.
  const double side = 1.04 * std::max(box->right - box->left, box->bottom - box->top);
  const double cx = (box->left + box->right) / 2.0, cy = (box->top + box->bottom) / 2.0;
  const int left = std::max(0, static_cast<int>(std::lround(cx - side / 2)));
  const int top = std::max(0, static_cast<int>(std::lround(cy - side / 2)));
  const int right = std::min(rgba.width(), static_cast<int>(std::lround(cx + side / 2)));
  const int bottom = std::min(rgba.height(), static_cast<int>(std::lround(cy + side / 2)));
  result.crop = rgba.copy(left, top, right - left, bottom - top);

  start = std::chrono::steady_clock::now();
  const cv::Mat crop = grayOf(result.crop);
  result.digits = ocr::recognizeDigits(crop);
  result.regions = ocr::detectRegions(crop);
  result.isX = ocr::detectX(crop);
  result.cropMs = msSince(start);
  return result;
}
