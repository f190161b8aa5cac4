#include "x_detector.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "cell_patch.h"
#include "grid_rectifier.h"
#include "ocr_image.h"

namespace grivelle::ocr {
namespace {

constexpr double kMinLine = 0.15;
constexpr double kMinShade = 0.08;
constexpr int kSideStep = 6;

// Mean darkness along the cell's diagonal (falling from top left when `falling`) less the
// mean darkness along the two parallels a few pixels to either side.
double lineInCell(const cv::Mat &dark, int row, int col, bool falling) {
  const double x0 = col * kCellSide, y0 = row * kCellSide;
  double on = 0, off = 0;
  int n = 0;
  for (int step = 8; step <= kCellSide - 8; ++step) {
    const double x = falling ? x0 + step : x0 + kCellSide - step;
    const double y = y0 + step;
    auto at = [&](double px, double py) {
      const int ix = std::clamp(static_cast<int>(px), 0, dark.cols - 1);
      const int iy = std::clamp(static_cast<int>(py), 0, dark.rows - 1);
      return static_cast<double>(dark.at<float>(iy, ix));
    };
    on += at(x, y);
    off += (at(x + kSideStep, y) + at(x - kSideStep, y)) / 2.0;
    ++n;
  }
  return (on - off) / n;
}

double cellPaper(const cv::Mat &dark, int row, int col) {
  const cv::Mat inner =
      dark(cv::Rect(col * kCellSide + 6, row * kCellSide + 6, kCellSide - 12, kCellSide - 12));
  std::vector<float> values(inner.begin<float>(), inner.end<float>());
  auto at = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 4);
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

}  // namespace

DiagonalMarks measureDiagonals(const cv::Mat &grid) {
  const InkLevels levels = measureInk(grid);
  const double contrast = std::max(20.0, levels.paper - levels.ink);
  cv::Mat dark;
  grid.convertTo(dark, CV_32F, -1.0 / contrast, levels.paper / contrast);
  cv::GaussianBlur(dark, dark, cv::Size(3, 3), 0);

  std::vector<double> mainLine, antiLine, restMain, restAnti;
  std::array<std::array<double, 9>, 9> paper{};
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) {
      const bool onMain = r == c, onAnti = r + c == 8;
      (onMain ? mainLine : restMain).push_back(lineInCell(dark, r, c, true));
      (onAnti ? antiLine : restAnti).push_back(lineInCell(dark, r, c, false));
      paper[r][c] = cellPaper(dark, r, c);
    }
  }
  // Shading: each diagonal cell against its side neighbours off both diagonals, so light that
  // falls off towards the corners of the photo does not count.
  auto shade = [&](bool anti) {
    std::vector<double> steps;
    for (int i = 0; i < 9; ++i) {
      const int r = i, c = anti ? 8 - i : i;
      double sum = 0;
      int n = 0;
      for (const auto &[dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int nr = r + dr, nc = c + dc;
        if (nr < 0 || nr > 8 || nc < 0 || nc > 8 || nr == nc || nr + nc == 8) continue;
        sum += paper[nr][nc];
        ++n;
      }
      if (n > 0) steps.push_back(paper[r][c] - sum / n);
    }
    return median(steps);
  };
  DiagonalMarks marks;
  marks.mainLine = median(mainLine) - median(restMain);
  marks.antiLine = median(antiLine) - median(restAnti);
  marks.mainShade = shade(false);
  marks.antiShade = shade(true);
  return marks;
}

bool marksBothDiagonals(const DiagonalMarks &marks) {
  const bool main = marks.mainLine >= kMinLine || marks.mainShade >= kMinShade;
  const bool anti = marks.antiLine >= kMinLine || marks.antiShade >= kMinShade;
  return main && anti;
}

}  // namespace grivelle::ocr
