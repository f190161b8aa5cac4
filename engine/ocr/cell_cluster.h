#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "ocr_image.h"
#include "reading_tuning.h"

namespace grivelle::ocr {

// Grid outlines found from the inside: clusters of neighbouring paper squares of one size
// between ruled strokes (`strokes` is 255 on ink), each giving the quad around it. A grid whose
// outline runs into other print is still found this way.
std::vector<Quad> cellClusterQuads(const cv::Mat &strokes, const ReadingTuning &tuning = {});

}  // namespace grivelle::ocr
