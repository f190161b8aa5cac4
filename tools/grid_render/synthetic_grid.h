#pragma once

#include <array>
#include <optional>
#include <random>

#include <QImage>
#include <QStringList>

#include "ocr_image.h"

struct SyntheticStyle {
  bool irregular = false;
  bool x = false;
  bool pencilMarks = true;
  double distortion = 1.0;     // 0 renders a clean scan, 1 a typical phone photo
  bool secondGrid = false;     // a square grid of about its size stands beside the one meant
  bool secondGridCut = false;  // with secondGrid: the photo's edge cuts the grid beside
};

struct SyntheticGrid {
  QImage photo;  // RGBA8888
  std::array<int, 81> digits{};
  std::array<int, 81> regions{};
  bool isX = false;
  grivelle::ocr::Quad corners{};  // the grid's corners in the photo
  // The grid beside it, when there is one.
  std::optional<std::array<int, 81>> otherDigits;
  grivelle::ocr::Quad otherCorners{};
};

// A printed grid with random clues in one random font, drawn on newspaper-like paper and
// photographed with random perspective, bending, light, blur, noise and JPEG loss.
SyntheticGrid renderSyntheticGrid(std::mt19937 &rng, const QStringList &fonts,
                                  const SyntheticStyle &style);

// Nine connected regions of nine cells, grown from the box map by random swaps.
std::array<int, 81> randomRegions(std::mt19937 &rng);
