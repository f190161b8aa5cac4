#pragma once

#include <optional>

#include "cell_patch.h"
#include "ocr_image.h"
#include "reading_tuning.h"

namespace grivelle::ocr {

inline constexpr int kCellSide = 40;
inline constexpr int kGridSide = 9 * kCellSide;

// A grid redrawn square, kGridSide pixels a side, each cell kCellSide pixels, with the ruled
// lines followed where the paper bends (under even light when asked, so a shadow's edge along
// a line does not pull the line into it).
cv::Mat rectifyGrid(const cv::Mat &gray, const Quad &quad, const ReadingTuning &tuning = {},
                    Light light = Light::asTaken);

// The complete grid nearest a crop's centre found and rectified, its lines followed as taken (a
// crop's cells are then read under even light), or nothing when no grid is found.
std::optional<cv::Mat> findAndRectify(const cv::Mat &gray, const ReadingTuning &tuning = {});

inline cv::Rect cellRect(int row, int col) {
  return {col * kCellSide, row * kCellSide, kCellSide, kCellSide};
}

}  // namespace grivelle::ocr
