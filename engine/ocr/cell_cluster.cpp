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
constexpr double kEdgeInk = 0.6;  // share of a grown side's next line that must be inked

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

// Whether nothing but ink lies between two paper squares on the way from one's middle to the
// other's, as across the one ruled line between neighbouring cells; two grids side by side have
// paper between their outer lines.
bool oneStrokeApart(const cv::Mat &strokes, const Cell &a, const Cell &b) {
  const cv::Point2f step = b.centre - a.centre;
  const int samples = static_cast<int>(std::ceil(cv::norm(step))) + 1;
  for (int i = 0; i <= samples; ++i) {
    const cv::Point2f p = a.centre + step * (static_cast<float>(i) / samples);
    const cv::Point at(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    if (a.box.contains(at) || b.box.contains(at)) continue;
    if (at.x < 0 || at.y < 0 || at.x >= strokes.cols || at.y >= strokes.rows) continue;
    if (strokes.at<uchar>(at) == 0) return false;
  }
  return true;
}

// Share of points along the segment a-b inked in `strokes` within `reach` pixels outward
// (along `out`, a unit vector), the best offset taken.
double inkAlong(const cv::Mat &strokes, cv::Point2f a, cv::Point2f b, cv::Point2f out, int reach) {
  constexpr int kSamples = 40;
  double best = 0.0;
  for (int d = -2; d <= reach; ++d) {
    int inked = 0, inside = 0;
    for (int i = 0; i < kSamples; ++i) {
      const float t = (i + 0.5f) / kSamples;
      const cv::Point2f p = a + (b - a) * t + out * static_cast<float>(d);
      const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
      if (x < 0 || y < 0 || x >= strokes.cols || y >= strokes.rows) continue;
      ++inside;
      inked += strokes.at<uchar>(y, x) != 0;
    }
    if (inside >= kSamples / 2) best = std::max(best, static_cast<double>(inked) / inside);
  }
  return best;
}

// Rows and columns of cells in a cluster: their middles mapped into the unit square of the
// quad around them, split along each axis where they jump by more than half a cell's share.
std::pair<int, int> rowsAndColumns(const std::vector<const Cell *> &cells, const Quad &quad,
                                   double side) {
  const cv::Point2f unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<cv::Point2f> middles, mapped;
  for (const Cell *c : cells) middles.push_back(c->centre);
  cv::perspectiveTransform(middles, mapped, cv::getPerspectiveTransform(quad.data(), unit));
  const double across = meanWidth(quad), down = meanHeight(quad);
  auto count = [&](auto coordinate, double length) {
    std::vector<double> at;
    for (const cv::Point2f &p : mapped) at.push_back(coordinate(p));
    std::sort(at.begin(), at.end());
    int n = 1;
    for (std::size_t i = 1; i < at.size(); ++i) n += at[i] - at[i - 1] > side / 2 / length;
    return n;
  };
  return {count([](const cv::Point2f &p) { return p.y; }, down),
          count([](const cv::Point2f &p) { return p.x; }, across)};
}

// A cluster one row or column of cells short of nine by nine lost that row to print or to the
// photo's edge running into it. The quad grown by one cell on the side whose next ruled line
// runs along it is the grid's.
std::vector<Quad> completedToNine(const cv::Mat &strokes, const std::vector<const Cell *> &cells,
                                  const Quad &quad) {
  std::vector<double> sides;
  for (const Cell *c : cells) sides.push_back(c->side);
  const double side = median(sides);
  auto unit = [](cv::Point2f v) {
    return v * static_cast<float>(1.0 / std::max(1e-6, cv::norm(v)));
  };
  const auto [rows, columns] = rowsAndColumns(cells, quad, side);
  const bool shortDown = columns == 9 && rows == 8, shortAcross = columns == 8 && rows == 9;
  if (!shortDown && !shortAcross) return {};
  // The step from one row to the next, against a cell's side: the quad spans seven steps and
  // one cell.
  const double length = shortDown ? meanHeight(quad) : meanWidth(quad);
  const double pitch = (length - side) / 7;
  if (pitch <= 0.0) return {};
  const int reach = static_cast<int>(std::ceil(std::max(0.0, pitch - side))) + 2;
  // Each end of the short direction: the two corners moved, then their partners across.
  const int ends[2][4] = {{0, 1, 3, 2}, {3, 2, 0, 1}};
  const int turned[2][4] = {{0, 3, 1, 2}, {1, 2, 0, 3}};
  std::vector<Quad> grown;
  for (const auto &end : shortDown ? ends : turned) {
    Quad q = quad;
    auto step = [&](int moved, int partner) {
      return (quad[moved] - quad[partner]) * static_cast<float>(pitch / length);
    };
    const cv::Point2f stepA = step(end[0], end[2]), stepB = step(end[1], end[3]);
    q[end[0]] += stepA;
    q[end[1]] += stepB;
    const double ink = inkAlong(strokes, q[end[0]], q[end[1]], unit(stepA + stepB), reach);
    if (ink >= kEdgeInk) grown.push_back(q);
  }
  return grown;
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
      if (!oneStrokeApart(strokes, cells[i], cells[j])) continue;
      parent[root(parent, static_cast<int>(i))] = root(parent, static_cast<int>(j));
    }
  }
  std::vector<std::vector<cv::Point>> members(cells.size());
  std::vector<std::vector<const Cell *>> clustered(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const cv::Rect &b = cells[i].box;
    const int r = root(parent, static_cast<int>(i));
    members[r].insert(members[r].end(), {b.tl(), cv::Point(b.x + b.width, b.y), b.br(),
                                         cv::Point(b.x, b.y + b.height)});
    clustered[r].push_back(&cells[i]);
  }
  std::vector<Quad> quads;
  for (std::size_t m = 0; m < members.size(); ++m) {
    const auto &points = members[m];
    if (points.size() < 4u * kMinCells) continue;
    std::vector<cv::Point> hull, approx;
    cv::convexHull(points, hull);
    const double perimeter = cv::arcLength(hull, true);
    for (double share = 0.01; share <= 0.08; share += 0.005) {
      cv::approxPolyDP(hull, approx, share * perimeter, true);
      if (approx.size() <= 4) break;
    }
    if (approx.size() != 4 || !cv::isContourConvex(approx)) continue;
    const Quad quad = orderCorners({approx.begin(), approx.end()});
    quads.push_back(quad);
    for (const Quad &grown : completedToNine(strokes, clustered[m], quad)) quads.push_back(grown);
  }
  return quads;
}

}  // namespace grivelle::ocr
