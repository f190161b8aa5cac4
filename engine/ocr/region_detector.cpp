#include "region_detector.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <limits>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "grid_rectifier.h"
#include "ocr_image.h"

namespace grivelle::ocr {
namespace {

constexpr int kReach = 6;
constexpr int kEndSkip = 8;
constexpr int kBorders = static_cast<int>(std::tuple_size_v<BorderWidths>);
constexpr double kClearlyThicker = 1.15;

// The two cells a border lies between: 72 vertical borders row by row, then 72 horizontal ones.
std::pair<int, int> cellsBeside(int border) {
  if (border < 72) {
    const int left = (border / 8) * 9 + border % 8;
    return {left, left + 1};
  }
  return {border - 72, border - 72 + 9};
}

// Median over the border's length of the ink summed across it. `strip` runs along the border
// in its rows and across it in its columns.
double stripInk(const cv::Mat &strip, double ink) {
  std::vector<uchar> all(strip.begin<uchar>(), strip.end<uchar>());
  auto at = all.begin() + static_cast<std::ptrdiff_t>(all.size() * 3 / 4);
  std::nth_element(all.begin(), at, all.end());
  const double paper = *at;
  const double range = std::max(20.0, paper - ink);
  std::vector<double> perRow;
  for (int y = kEndSkip; y < strip.rows - kEndSkip; ++y) {
    double sum = 0.0;
    for (int x = 0; x < strip.cols; ++x) {
      const double d = std::clamp((paper - strip.at<uchar>(y, x)) / range, 0.0, 1.0);
      sum += d * d;
    }
    perRow.push_back(sum);
  }
  return median(perRow);
}

int findRoot(std::array<int, 81> &parent, int a) {
  while (parent[a] != a) a = parent[a] = parent[parent[a]];
  return a;
}

// Labels 0..8 in order of first cell, when the joins have left nine regions of nine cells.
std::optional<CellValues> nineRegionsOfNine(std::array<int, 81> &parent) {
  CellValues labels{};
  std::array<int, 81> labelOfRoot{};
  labelOfRoot.fill(-1);
  std::array<int, 9> sizes{};
  int next = 0;
  for (int cell = 0; cell < 81; ++cell) {
    const int root = findRoot(parent, cell);
    if (labelOfRoot[root] < 0) {
      if (next == 9) return std::nullopt;
      labelOfRoot[root] = next++;
    }
    labels[cell] = labelOfRoot[root];
    if (++sizes[labels[cell]] > 9) return std::nullopt;
  }
  if (next != 9) return std::nullopt;
  return labels;
}

std::optional<CellValues> regionsBelow(const BorderWidths &widths, double threshold) {
  std::array<int, 81> parent{};
  std::iota(parent.begin(), parent.end(), 0);
  for (int border = 0; border < kBorders; ++border) {
    if (widths[border] >= threshold) continue;
    const auto [a, b] = cellsBeside(border);
    parent[findRoot(parent, a)] = findRoot(parent, b);
  }
  return nineRegionsOfNine(parent);
}

// Each width over a low quantile of the parallel borders up to two cells away, most of which
// are thin: light and focus change across a photo, the ratio of thick to thin much less.
BorderWidths relativeWidths(const BorderWidths &widths) {
  BorderWidths out{};
  for (int vertical = 0; vertical < 2; ++vertical) {
    const int rows = vertical ? 9 : 8, cols = vertical ? 8 : 9, base = vertical ? 0 : 72;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        std::vector<double> pool;
        for (int nr = std::max(0, r - 2); nr <= std::min(rows - 1, r + 2); ++nr) {
          for (int nc = std::max(0, c - 2); nc <= std::min(cols - 1, c + 2); ++nc) {
            pool.push_back(widths[base + nr * cols + nc]);
          }
        }
        auto at = pool.begin() + static_cast<std::ptrdiff_t>(pool.size() / 6);
        std::nth_element(pool.begin(), at, pool.end());
        out[base + r * cols + c] = widths[base + r * cols + c] / std::max(1e-3, *at);
      }
    }
  }
  return out;
}

// Lowers the threshold from the thickest border down: the first split that leaves nine regions
// of nine is the one drawn with the fewest thick borders.
std::optional<CellValues> firstValidSplit(const BorderWidths &widths) {
  std::vector<double> sorted(widths.begin(), widths.end());
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    if (sorted[i + 1] >= sorted[i]) continue;
    if (auto labels = regionsBelow(widths, (sorted[i] + sorted[i + 1]) / 2.0)) return labels;
  }
  return std::nullopt;
}

// Joins cells across borders from the thinnest up, never past nine cells to a region: a border
// misread somewhat thin then costs only itself, where one threshold for all would fail.
std::optional<CellValues> cappedJoins(const BorderWidths &widths) {
  std::array<int, kBorders> order{};
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return widths[a] < widths[b]; });
  std::array<int, 81> parent{}, size{};
  std::iota(parent.begin(), parent.end(), 0);
  size.fill(1);
  for (const int border : order) {
    const auto [a, b] = cellsBeside(border);
    const int ra = findRoot(parent, a), rb = findRoot(parent, b);
    if (ra == rb || size[ra] + size[rb] > 9) continue;
    parent[ra] = rb;
    size[rb] += size[ra];
  }
  const auto labels = nineRegionsOfNine(parent);
  if (!labels) return std::nullopt;
  // Trusted only when every border left between regions stands clearly above the joined ones.
  std::vector<double> joined;
  double thinnestKept = std::numeric_limits<double>::max();
  for (int border = 0; border < kBorders; ++border) {
    const auto [a, b] = cellsBeside(border);
    if ((*labels)[a] == (*labels)[b]) {
      joined.push_back(widths[border]);
    } else {
      thinnestKept = std::min(thinnestKept, widths[border]);
    }
  }
  if (thinnestKept < kClearlyThicker * median(joined)) return std::nullopt;
  return labels;
}

}  // namespace

BorderWidths measureBorders(const cv::Mat &grid) {
  double ink = 0.0;
  cv::minMaxLoc(grid, &ink);
  BorderWidths widths{};
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 8; ++c) {
      const int x = (c + 1) * kCellSide;
      const cv::Mat strip = grid(cv::Rect(x - kReach, r * kCellSide, 2 * kReach + 1, kCellSide));
      widths[r * 8 + c] = stripInk(strip, ink);
    }
  }
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 9; ++c) {
      const int y = (r + 1) * kCellSide;
      const cv::Mat strip =
          grid(cv::Rect(c * kCellSide, y - kReach, kCellSide, 2 * kReach + 1)).t();
      widths[72 + r * 9 + c] = stripInk(strip, ink);
    }
  }
  return widths;
}

std::optional<CellValues> regionsFromBorders(const BorderWidths &widths) {
  // Even light first; failing that, widths relative to their neighbourhood.
  if (auto labels = firstValidSplit(widths)) return labels;
  const BorderWidths relative = relativeWidths(widths);
  if (auto labels = firstValidSplit(relative)) return labels;
  return cappedJoins(relative);
}

}  // namespace grivelle::ocr
