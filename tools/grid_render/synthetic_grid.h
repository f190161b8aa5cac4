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

enum class PhotoEdge { top, right, bottom, left };

// A 640 x 480 phone photo of a page whose grid meant is whole, its outer line on `edge` or up to
// 20 pixels within it, with a square grid beside or below it, 2 to 6% of its side away, that
// another edge of the photo cuts at 20 to 80% of its width.
SyntheticGrid renderGridAtEdge(std::mt19937 &rng, const QStringList &fonts,
                               const SyntheticStyle &style, PhotoEdge edge);

// The box map: cell c in box (c / 27) * 3 + (c % 9) / 3.
std::array<int, 81> boxRegions();

// Nine connected regions of nine cells, grown from the box map by random swaps.
std::array<int, 81> randomRegions(std::mt19937 &rng);
