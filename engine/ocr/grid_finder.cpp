#include "grid_finder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <opencv2/imgproc.hpp>

namespace grivelle::ocr {
namespace {

constexpr double kWorkSide = 720.0;
constexpr double kMinAreaShare = 0.03;
constexpr double kMinHullFill = 0.8;
constexpr double kMinGridScore = 0.06;
constexpr int kScoreCell = 16;
constexpr std::size_t kMaxCandidates = 12;

std::optional<Quad> extremeCorners(const std::vector<cv::Point> &hull) {
  auto by = [&](auto key) {
    return *std::min_element(hull.begin(), hull.end(),
                             [&](const cv::Point &a, const cv::Point &b) { return key(a) < key(b); });
  };
  const cv::Point tl = by([](const cv::Point &p) { return p.x + p.y; });
  const cv::Point br = by([](const cv::Point &p) { return -(p.x + p.y); });
  const cv::Point tr = by([](const cv::Point &p) { return p.y - p.x; });
  const cv::Point bl = by([](const cv::Point &p) { return p.x - p.y; });
  return Quad{cv::Point2f(tl), cv::Point2f(tr), cv::Point2f(br), cv::Point2f(bl)};
}

std::optional<Quad> quadFromHull(const std::vector<cv::Point> &hull) {
  const double perimeter = cv::arcLength(hull, true);
  std::vector<cv::Point> approx;
  for (double share = 0.01; share <= 0.08; share += 0.005) {
    cv::approxPolyDP(hull, approx, share * perimeter, true);
    if (approx.size() == 4 && cv::isContourConvex(approx)) {
      return orderCorners({approx.begin(), approx.end()});
    }
    if (approx.size() < 4) break;
  }
  return extremeCorners(hull);
}

// Mean darkness of each row of a square image.
std::vector<double> rowProfile(const cv::Mat &dark) {
  cv::Mat sums;
  cv::reduce(dark, sums, 1, cv::REDUCE_AVG, CV_64F);
  return {sums.begin<double>(), sums.end<double>()};
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), mid, values.end());
  return *mid;
}

double profileScore(const std::vector<double> &profile, int margin) {
  std::vector<double> lines, middles;
  for (int i = 0; i <= 9; ++i) {
    const int y = margin + i * kScoreCell;
    lines.push_back(std::max({profile[y - 1], profile[y], profile[y + 1]}));
    if (i < 9) middles.push_back(profile[y + kScoreCell / 2]);
  }
  return median(lines) - median(middles);
}

}  // namespace

Quad orderCorners(const std::vector<cv::Point2f> &points) {
  cv::Point2f centre(0, 0);
  for (const auto &p : points) centre += p;
  centre *= 1.0f / static_cast<float>(points.size());
  std::vector<cv::Point2f> sorted = points;
  std::sort(sorted.begin(), sorted.end(), [&](const cv::Point2f &a, const cv::Point2f &b) {
    return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
  });
  // Angles sort clockwise in image coordinates; start from the corner nearest the origin.
  const auto first = std::min_element(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
    return a.x + a.y < b.x + b.y;
  });
  std::rotate(sorted.begin(), first, sorted.end());
  return Quad{sorted[0], sorted[1], sorted[2], sorted[3]};
}

double quadArea(const Quad &quad) {
  const std::vector<cv::Point2f> polygon(quad.begin(), quad.end());
  return cv::contourArea(polygon);
}

double gridScore(const cv::Mat &gray, const Quad &quad) {
  const int margin = 2;
  const int side = 9 * kScoreCell + 2 * margin;
  const float m = static_cast<float>(margin), far = static_cast<float>(margin + 9 * kScoreCell);
  const cv::Point2f target[4] = {{m, m}, {far, m}, {far, far}, {m, far}};
  const cv::Mat transform = cv::getPerspectiveTransform(quad.data(), target);
  cv::Mat warped;
  cv::warpPerspective(gray, warped, transform, cv::Size(side, side), cv::INTER_LINEAR,
                      cv::BORDER_REPLICATE);
  double lo = 0, hi = 0;
  cv::minMaxLoc(warped, &lo, &hi);
  if (hi - lo < 20) return 0.0;
  cv::Mat dark;
  cv::subtract(cv::Scalar(255), warped, dark);
  const double rows = profileScore(rowProfile(dark), margin);
  const double cols = profileScore(rowProfile(dark.t()), margin);
  return std::min(rows, cols) / (hi - lo);
}

std::optional<Quad> findGridQuad(const cv::Mat &gray) {
  if (gray.empty() || gray.cols < 27 || gray.rows < 27) return std::nullopt;
  const double scale = std::min(1.0, kWorkSide / std::max(gray.cols, gray.rows));
  cv::Mat small;
  if (scale < 1.0) {
    cv::resize(gray, small, cv::Size(), scale, scale, cv::INTER_AREA);
  } else {
    small = gray.clone();
  }
  cv::GaussianBlur(small, small, cv::Size(3, 3), 0);
  cv::Mat binary;
  cv::adaptiveThreshold(small, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                        oddWindow(small, 0.035, 11), 5);
  cv::dilate(binary, binary, cv::Mat());

  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
  const double minArea = kMinAreaShare * small.cols * small.rows;
  std::vector<std::pair<double, std::vector<cv::Point>>> hulls;
  for (const auto &contour : contours) {
    std::vector<cv::Point> hull;
    cv::convexHull(contour, hull);
    const double area = cv::contourArea(hull);
    if (area >= minArea) hulls.emplace_back(area, std::move(hull));
  }
  std::sort(hulls.begin(), hulls.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
  if (hulls.size() > kMaxCandidates) hulls.resize(kMaxCandidates);

  std::optional<Quad> best;
  double bestArea = 0.0;
  for (const auto &[hullArea, hull] : hulls) {
    const auto quad = quadFromHull(hull);
    if (!quad) continue;
    const double area = quadArea(*quad);
    if (area <= bestArea || area < minArea) continue;
    if (std::min(area, hullArea) / std::max(area, hullArea) < kMinHullFill) continue;
    if (gridScore(small, *quad) < kMinGridScore) continue;
    best = quad;
    bestArea = area;
  }
  if (!best) return std::nullopt;
  for (auto &corner : *best) corner *= static_cast<float>(1.0 / scale);
  return best;
}

}  // namespace grivelle::ocr
