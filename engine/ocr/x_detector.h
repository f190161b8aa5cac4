#pragma once

#include <opencv2/core.hpp>

namespace grivelle::ocr {

// How strongly each diagonal of a rectified grid is marked, as shares of the grid's contrast.
struct DiagonalMarks {
  double mainLine = 0, antiLine = 0;    // a ruled line through the diagonal cells
  double mainShade = 0, antiShade = 0;  // the diagonal cells shaded against the others
};

DiagonalMarks measureDiagonals(const cv::Mat &grid);

// Both diagonals marked, each by a line or by shading.
bool marksBothDiagonals(const DiagonalMarks &marks);

// The grid with the ruled lines of its marked diagonals taken out of the cells they cross,
// keeping the strokes of digits that cross them; a grid with no X comes back as it is.
cv::Mat withoutDiagonalLines(const cv::Mat &grid);

}  // namespace grivelle::ocr
