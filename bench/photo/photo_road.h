#pragma once

#include <array>
#include <optional>

#include <QImage>

#include "ocr_image.h"

// What the app reads from one photo: located box, then digits, regions and X from the crop.
struct RoadResult {
  bool located = false;
  std::array<int, 4> box{};  // left, top, right, bottom of the located grid
  std::optional<std::array<int, 81>> digits, regions;
  bool isX = false;
  double locateMs = 0, cropMs = 0;
  QImage crop;
};

RoadResult runPhotoRoad(const QImage &photo);

// The located box alone, on an RGBA8888 image.
RoadResult locateOnly(const QImage &rgba);

// Digits, regions and X read from the square crop 1.04 times the box's longer side around the
// box's centre, cut to the photo, as the app cuts it.
void readCrop(const QImage &rgba, const std::array<int, 4> &box, RoadResult &result);

// The pixel box (left, top, right, bottom) around a quad, truncated to whole pixels.
std::array<int, 4> boundingBox(const grivelle::ocr::Quad &quad);
