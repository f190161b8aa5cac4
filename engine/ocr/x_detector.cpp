#include "x_detector.h"

#include <algorithm>
#include <array>
#include <numeric>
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
constexpr int kLineWander = 8;  // how far a diagonal may lie off the cell's corners, in pixels
constexpr double kStrokeOverLine = 0.3;  // darkness beyond the line's own that marks a stroke

// A cell's diagonal in the grid, as the horizontal offset of a point from the line through the
// cell's corners moved `shift` pixels across; falling runs from the top left.
struct CellDiagonal {
  int row, col;
  bool falling;
  double shift = 0;
  // Horizontal offset of (x, y) from the line, and how fast it grows along (dx, dy).
  double offset(double x, double y) const {
    const double x0 = col * kCellSide, y0 = row * kCellSide;
    return falling ? (x - x0) - (y - y0) - shift : (x - x0) + (y - y0) - kCellSide - shift;
  }
  double rate(double dx, double dy) const { return falling ? dx - dy : dx + dy; }
};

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

// Darkness in shares of the grid's contrast, smoothed.
cv::Mat darkness(const cv::Mat &grid) {
  const InkLevels levels = measureInk(grid);
  const double contrast = std::max(20.0, levels.paper - levels.ink);
  cv::Mat dark;
  grid.convertTo(dark, CV_32F, -1.0 / contrast, levels.paper / contrast);
  cv::GaussianBlur(dark, dark, cv::Size(3, 3), 0);
  return dark;
}

// Takes the diagonal's line out of one cell of `out`. The line is found as the offset, within
// the wander, whose run through the cell is darkest, and is as wide as its profile stays above
// half its rise. Each pixel on it takes the lighter of the two points just beside the line
// along the row, along the column and across the line, the darkest of the three: a stroke
// crossing the line has ink on both sides in one of them, bare paper has none.
void eraseLineInCell(const cv::Mat &grid, const cv::Mat &dark, cv::Mat &out, CellDiagonal line) {
  const int x0 = line.col * kCellSide, y0 = line.row * kCellSide;
  // Per offset: the mean darkness of the run, to find the line, and its median, the line's own
  // darkness there apart from any digit it crosses.
  std::vector<double> profile, level;
  for (int d = -kLineWander; d <= kLineWander; ++d) {
    std::vector<double> run;
    for (int step = 2; step < kCellSide - 2; ++step) {
      const int y = y0 + step;
      const int x = (line.falling ? x0 + step : x0 + kCellSide - step) + d;
      if (x >= 0 && x < dark.cols) run.push_back(dark.at<float>(y, x));
    }
    profile.push_back(run.empty() ? 0.0
                                  : std::accumulate(run.begin(), run.end(), 0.0) / run.size());
    level.push_back(median(run));
  }
  const auto peak = std::max_element(profile.begin(), profile.end());
  const double floor = *std::min_element(profile.begin(), profile.end());
  if (*peak - floor < kMinLine) return;
  const double half = floor + (*peak - floor) / 2;
  auto from = peak, to = peak;
  while (from != profile.begin() && *(from - 1) > half) --from;
  while (to + 1 != profile.end() && *(to + 1) > half) ++to;
  const int centre = static_cast<int>(peak - profile.begin());
  line.shift = centre - kLineWander;
  const double low = static_cast<double>(from - peak), high = static_cast<double>(to - peak);
  auto grey = [&](double x, double y) {
    const int ix = std::clamp(static_cast<int>(std::lround(x)), 0, grid.cols - 1);
    const int iy = std::clamp(static_cast<int>(std::lround(y)), 0, grid.rows - 1);
    return grid.at<uchar>(iy, ix);
  };
  const cv::Point2d across = line.falling ? cv::Point2d(1, -1) : cv::Point2d(1, 1);
  for (int y = y0; y < y0 + kCellSide; ++y) {
    for (int x = x0; x < x0 + kCellSide; ++x) {
      const double at = line.offset(x, y);
      if (at < low || at > high) continue;
      // A stroke lying along the line shows darker than the line alone.
      const int index = std::clamp(centre + static_cast<int>(std::lround(at)), 0,
                                   static_cast<int>(level.size()) - 1);
      if (dark.at<float>(y, x) > level[index] + kStrokeOverLine) continue;
      uchar restored = 255;
      for (const cv::Point2d way : {cv::Point2d(1, 0), cv::Point2d(0, 1), across}) {
        const double rate = line.rate(way.x, way.y);
        const double before = (low - 1 - at) / rate, after = (high + 1 - at) / rate;
        restored = std::min(restored, std::max(grey(x + before * way.x, y + before * way.y),
                                               grey(x + after * way.x, y + after * way.y)));
      }
      uchar &pixel = out.at<uchar>(y, x);
      pixel = std::max(pixel, restored);
    }
  }
}

}  // namespace

DiagonalMarks measureDiagonals(const cv::Mat &grid) {
  const cv::Mat dark = darkness(grid);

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

cv::Mat withoutDiagonalLines(const cv::Mat &grid) {
  const DiagonalMarks marks = measureDiagonals(grid);
  if (!marksBothDiagonals(marks)) return grid;
  const cv::Mat dark = darkness(grid);
  cv::Mat out = grid.clone();
  for (const bool falling : {true, false}) {
    if ((falling ? marks.mainLine : marks.antiLine) < kMinLine) continue;
    for (int i = 0; i < 9; ++i) eraseLineInCell(grid, dark, out, {i, falling ? i : 8 - i, falling});
  }
  return out;
}

}  // namespace grivelle::ocr
