#pragma once

#include <array>
#include <optional>

#include <opencv2/core.hpp>

#include "reading_tuning.h"

namespace grivelle::ocr {

inline constexpr int kPatchSide = 20;
using DigitPatch = std::array<float, kPatchSide * kPatchSide>;

// Paper and ink levels of a whole rectified grid.
struct InkLevels {
  double paper = 255.0;
  double ink = 0.0;
};

InkLevels measureInk(const cv::Mat &grid);

// A rectified grid under even light: each pixel against the paper around it, found by closing
// the ink over with a square wider than any stroke, so a shadow's edge across a cell is no ink.
cv::Mat evenLight(const cv::Mat &grid);

// The light a rectified grid is read under: evened, as every crop is read, or as taken (for
// comparing).
enum class Light { asTaken, evened };

// How a cell's mark is drawn, the evidence that tells typeset digits from handwriting.
struct MarkTraits {
  static constexpr int kCount = 11;
  double height = 0;     // box height, share of the cell
  double width = 0;      // box width, share of the cell
  double offCentre = 0;  // box middle from the cell's, share of the cell
  double depth = 0;      // darkest ink of the mark against the grid's ink reach
  double level = 0;      // the mark's typical ink against the cell's paper (1 is paper)
  double stroke = 0;     // stroke width against the box height
  double fill = 0;       // inked share of the box
  double evenness = 0;   // spread of the ink levels inside the strokes, against their depth
  double top = 0;        // box top, share of the cell
  double across = 0;     // box middle right of the cell's, share of the cell
  double company = 0;    // other ink clear of the cell's edges, against the mark's: a typeset
                         // digit stands alone, candidate marks come in groups

  std::array<double, kCount> values() const {
    return {height, width, offCentre, depth, level, stroke, fill, evenness, top, across, company};
  }
};

// The mark in the middle of one rectified cell, scaled to fit a square patch of ink values in
// 0..1, or nothing when the cell is empty or holds only small marks. `traits`, when given,
// receives how the mark is drawn.
std::optional<DigitPatch> extractDigitPatch(const cv::Mat &cell, const InkLevels &levels,
                                            const ReadingTuning &tuning = {},
                                            MarkTraits *traits = nullptr);

}  // namespace grivelle::ocr
