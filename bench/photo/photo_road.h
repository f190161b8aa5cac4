#pragma once

#include <array>
#include <optional>

#include <QImage>

// What the app reads from one photo: located box, then digits, regions and X from the crop.
struct RoadResult {
  bool located = false;
  std::optional<std::array<int, 81>> digits, regions;
  bool isX = false;
  double locateMs = 0, cropMs = 0;
  QImage crop;
};

RoadResult runPhotoRoad(const QImage &photo);
