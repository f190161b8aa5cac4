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

// The mark in the middle of one rectified cell, scaled to fit a square patch of ink values in
// 0..1, or nothing when the cell is empty or holds only small marks.
std::optional<DigitPatch> extractDigitPatch(const cv::Mat &cell, const InkLevels &levels,
                                            const ReadingTuning &tuning = {});

}  // namespace grivelle::ocr
