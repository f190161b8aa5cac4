/*
 * Reads a photo in two steps: the engine finds the grid's box, then the square around it is cut
 * out and read for digits, regions and X. runPhotoRoad passes one RoadResult through locateOnly
 * and readCrop; without a usable box the second step is skipped and its fields keep their
 * defaults. readCrop takes the box as an argument, so it can also read around a box from
 * boundingBox without the locator.
 */
#include "photo_road.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "sudoku_engine.h"

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// A return of 0 from the engine means no reading, and whatever it left in the cells is then
// ignored.
std::optional<std::array<int, 81>> cellsOf(int32_t ok, const std::array<int32_t, 81> &cells) {
  if (ok == 0) return std::nullopt;
  std::array<int, 81> out{};
  std::copy(cells.begin(), cells.end(), out.begin());
  return out;
}

}  // namespace

RoadResult locateOnly(const QImage &rgba) {
  RoadResult result;
  const auto start = std::chrono::steady_clock::now();
  int32_t box[4] = {};
  const int32_t found = sudoku_ocr_locate(rgba.constBits(), rgba.width(), rgba.height(), 4, box);
  result.locateMs = msSince(start);
  // A box under 27 pixels on either side, less than three pixels a cell, counts as not located;
  // only the time is kept.
  if (found == 0 || box[2] - box[0] < 27 || box[3] - box[1] < 27) return result;
  result.located = true;
  result.box = {box[0], box[1], box[2], box[3]};
  return result;
}

RoadResult runPhotoRoad(const QImage &photo) {
  const QImage rgba = photo.convertToFormat(QImage::Format_RGBA8888);
  RoadResult result = locateOnly(rgba);
  if (result.located) readCrop(rgba, result.box, result);
  return result;
}

void readCrop(const QImage &rgba, const std::array<int, 4> &box, RoadResult &result) {
  // A square centred on the box, 1.04 times its longer side, cut to the photo.
  const double side = 1.04 * std::max(box[2] - box[0], box[3] - box[1]);
  // A box of 100, 200, 500, 580 gives side 416 and centre 300, 390, so the crop runs from 92, 182
  // to 508, 598. At the photo's edge the square is clipped, not shifted, so the crop may be
  // oblong.
  const double cx = (box[0] + box[2]) / 2.0, cy = (box[1] + box[3]) / 2.0;
  const int left = std::max(0, static_cast<int>(std::lround(cx - side / 2)));
  const int top = std::max(0, static_cast<int>(std::lround(cy - side / 2)));
  const int right = std::min(rgba.width(), static_cast<int>(std::lround(cx + side / 2)));
  const int bottom = std::min(rgba.height(), static_cast<int>(std::lround(cy + side / 2)));
  result.crop = rgba.copy(left, top, right - left, bottom - top);

  const auto start = std::chrono::steady_clock::now();
  // The engine gets no row stride; this works because rows of a 32-bit QImage carry no padding.
  const uint8_t *pixels = result.crop.constBits();
  const int w = result.crop.width(), h = result.crop.height();
  std::array<int32_t, 81> cells{};
  result.digits = cellsOf(sudoku_ocr_recognize(pixels, w, h, 4, cells.data()), cells);
  // The app takes a reading of nothing but zeros as no reading.
  if (result.digits && std::all_of(cells.begin(), cells.end(), [](int32_t d) { return d == 0; })) {
    result.digits.reset();
  }
  // The digits are already copied out, so the buffer can be cleared and used again for the
  // regions.
  cells.fill(0);
  result.regions = cellsOf(sudoku_ocr_regions(pixels, w, h, 4, cells.data()), cells);
  result.isX = sudoku_ocr_detect_x(pixels, w, h, 4) != 0;
  result.cropMs = msSince(start);
}

std::array<int, 4> boundingBox(const grivelle::ocr::Quad &quad) {
  // Starting from the first corner makes the result independent of the corners' order.
  float left = quad[0].x, right = left, top = quad[0].y, bottom = top;
  for (const auto &p : quad) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
          static_cast<int>(bottom)};
}
