#include "cell_cluster.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "grid_finder.h"

namespace grivelle::ocr {
namespace {

constexpr int kMinCellSide = 6;
constexpr double kMaxCellShare = 1.0 / 10.0;
constexpr double kMaxAspect = 1.6;
constexpr double kMinFill = 0.6;
constexpr int kMinCells = 9;

struct Cell {
  cv::Rect box;
  cv::Point2f centre;
  double side;
};

int root(std::vector<int> &parent, int a) {
  while (parent[a] != a) a = parent[a] = parent[parent[a]];
  return a;
}

std::vector<Cell> paperSquares(const cv::Mat &strokes) {
  const cv::Mat paper = ~strokes;
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(paper, labels, stats, centroids, 4, CV_32S);
  const double maxArea = kMaxCellShare * static_cast<double>(strokes.total());
  std::vector<Cell> cells;
  for (int i = 1; i < count; ++i) {
    const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                       stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    if (box.width < kMinCellSide || box.height < kMinCellSide || box.area() > maxArea) continue;
    if (std::max(box.width, box.height) > kMaxAspect * std::min(box.width, box.height)) continue;
    if (stats.at<int>(i, cv::CC_STAT_AREA) < kMinFill * box.area()) continue;
    cells.push_back({box, cv::Point2f(box.x + box.width / 2.0f, box.y + box.height / 2.0f),
                     std::sqrt(static_cast<double>(box.area()))});
  }
  std::sort(cells.begin(), cells.end(),
            [](const Cell &a, const Cell &b) { return a.centre.x < b.centre.x; });
  return cells;
}

}  // namespace

std::vector<Quad> cellClusterQuads(const cv::Mat &strokes, const ReadingTuning &tuning) {
  const std::vector<Cell> cells = paperSquares(strokes);
  std::vector<int> parent(cells.size());
  std::iota(parent.begin(), parent.end(), 0);
  double largest = 0.0;
  for (const Cell &c : cells) largest = std::max(largest, c.side);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    for (std::size_t j = i + 1; j < cells.size(); ++j) {
      if (cells[j].centre.x - cells[i].centre.x > tuning.clusterReach * largest) break;
      if (std::abs(std::log(cells[i].side / cells[j].side)) > tuning.clusterSizeTolerance) continue;
      const double reach = tuning.clusterReach * std::max(cells[i].side, cells[j].side);
      if (cv::norm(cells[i].centre - cells[j].centre) > reach) continue;
      parent[root(parent, static_cast<int>(i))] = root(parent, static_cast<int>(j));
    }
  }
  std::vector<std::vector<cv::Point>> members(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const cv::Rect &b = cells[i].box;
    auto &points = members[root(parent, static_cast<int>(i))];
    points.insert(points.end(),
                  {b.tl(), cv::Point(b.x + b.width, b.y), b.br(), cv::Point(b.x, b.y + b.height)});
  }
  std::vector<Quad> quads;
  for (const auto &points : members) {
    if (points.size() < 4u * kMinCells) continue;
    std::vector<cv::Point> hull, approx;
    cv::convexHull(points, hull);
    const double perimeter = cv::arcLength(hull, true);
    for (double share = 0.01; share <= 0.08; share += 0.005) {
      cv::approxPolyDP(hull, approx, share * perimeter, true);
      if (approx.size() <= 4) break;
    }
    if (approx.size() == 4 && cv::isContourConvex(approx))
      quads.push_back(orderCorners({approx.begin(), approx.end()}));
  }
  return quads;
}

}  // namespace grivelle::ocr
