#pragma once

#include <array>
#include <optional>

#include <opencv2/core.hpp>

namespace grivelle::ocr {

using CellValues = std::array<int, 81>;

// Ink width of each inner border of a rectified grid: first the 72 borders between a cell and
// its right neighbour (row * 8 + column), then the 72 between a cell and the one below it
// (row * 9 + column).
using BorderWidths = std::array<double, 144>;

BorderWidths measureBorders(const cv::Mat &grid);

// Regions 0..8 (numbered in order of their first cell) from the split of thick against thin
// borders that leaves nine connected regions of nine cells; nothing when no split does.
std::optional<CellValues> regionsFromBorders(const BorderWidths &widths);

}  // namespace grivelle::ocr
