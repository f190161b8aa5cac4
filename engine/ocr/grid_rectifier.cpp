#include "grid_rectifier.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "grid_finder.h"

namespace grivelle::ocr {
namespace {

constexpr int kMargin = kCellSide / 2;
constexpr int kMaxWorkSide = 1400;

const cv::Point2f kWarpedCorners[4] = {{kMargin, kMargin},
                                       {kMargin + kGridSide, kMargin},
                                       {kMargin + kGridSide, kMargin + kGridSide},
                                       {kMargin, kMargin + kGridSide}};

// The grid warped by its corners alone, with a margin of half a cell around it.
cv::Mat warpByCorners(const cv::Mat &gray, const Quad &quad) {
  // Shrink large crops first so the warp never skips fine lines.
  const double longest = std::max(cv::norm(quad[0] - quad[2]), cv::norm(quad[1] - quad[3]));
  const double shrink = std::min(1.0, 2.0 * kGridSide / std::max(1.0, longest));
  cv::Mat source = gray;
  Quad corners = quad;
  if (shrink < 0.9) {
    cv::resize(gray, source, cv::Size(), shrink, shrink, cv::INTER_AREA);
    for (auto &c : corners) c *= static_cast<float>(shrink);
  }
  const cv::Mat transform = cv::getPerspectiveTransform(corners.data(), kWarpedCorners);
  cv::Mat warped;
  cv::warpPerspective(source, warped, transform,
                      cv::Size(kGridSide + 2 * kMargin, kGridSide + 2 * kMargin), cv::INTER_LINEAR,
                      cv::BORDER_REPLICATE);
  return warped;
}

// Thin strokes running one way: darker than what lies a quarter cell across them, and longer
// than a stroke run. Wide dark areas beyond the paper drop out.
cv::Mat thinLines(const cv::Mat &dark, bool horizontal, const ReadingTuning &tuning) {
  const cv::Size across = horizontal ? cv::Size(1, tuning.thinLine) : cv::Size(tuning.thinLine, 1);
  const cv::Size along = horizontal ? cv::Size(tuning.strokeRun, 1) : cv::Size(1, tuning.strokeRun);
  cv::Mat hat, lines;
  cv::morphologyEx(dark, hat, cv::MORPH_TOPHAT, cv::getStructuringElement(cv::MORPH_RECT, across));
  cv::morphologyEx(hat, lines, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, along));
  return horizontal ? lines : cv::Mat(lines.t());
}

// The straight line along the most ink near the edge at `nominal` (rows of `lines` run along it),
// as its offsets at the edge's two ends. A line inked along under half its length, such as one
// through the tops of digits where the photo cuts the outline off, leaves the edge where it is.
std::array<int, 2> edgeOffsets(const cv::Mat &lines, int nominal, const ReadingTuning &tuning) {
  // Ink under the line through the given offsets, at `t` along the edge; a reach beyond the
  // margin reads the image's first or last row there.
  auto inkAt = [&](const std::array<int, 2> &d, int t) {
    const int row = std::clamp(nominal + d[0] + (d[1] - d[0]) * t / kGridSide, 0, lines.rows - 1);
    return lines.at<uchar>(row, kMargin + t);
  };
  std::array<int, 2> best{0, 0};
  double bestInk = -1.0;
  for (int d0 = -tuning.sideReach; d0 <= tuning.sideReach; ++d0) {
    for (int d1 = -tuning.sideReach; d1 <= tuning.sideReach; ++d1) {
      int ink = 0;
      for (int t = 0; t <= kGridSide; t += 2) ink += inkAt({d0, d1}, t);
      // Prefer the nominal place among equals.
      const double score = ink - 1e-3 * (std::abs(d0) + std::abs(d1));
      if (score > bestInk) {
        bestInk = score;
        best = {d0, d1};
      }
    }
  }
  std::vector<uchar> ink;
  for (int t = 0; t <= kGridSide; t += 2) ink.push_back(inkAt(best, t));
  std::sort(ink.begin(), ink.end());
  const uchar typical = ink[ink.size() / 2], strong = ink[ink.size() * 9 / 10];
  if (typical < tuning.inkedShare * strong || typical < tuning.minLineInk) return {0, 0};
  return best;
}

cv::Point2f crossing(cv::Point2f a, cv::Point2f b, cv::Point2f c, cv::Point2f d) {
  const cv::Point2f r = b - a, s = d - c;
  const float denom = r.cross(s);
  if (std::abs(denom) < 1e-6f) return a;
  return a + r * ((c - a).cross(s) / denom);
}

// The quad with each side moved onto the straight ruled line nearest it, end by end, so a
// corner found a little off the grid's outline is mended before the lines are followed.
Quad fittedToOutline(const cv::Mat &gray, const Quad &quad, const ReadingTuning &tuning) {
  const cv::Mat warped = warpByCorners(gray, quad);
  cv::Mat dark;
  cv::subtract(cv::Scalar(255), warped, dark);
  const cv::Mat across = thinLines(dark, true, tuning), down = thinLines(dark, false, tuning);
  const int far = kMargin + kGridSide;
  const auto top = edgeOffsets(across, kMargin, tuning), bottom = edgeOffsets(across, far, tuning);
  const auto left = edgeOffsets(down, kMargin, tuning), right = edgeOffsets(down, far, tuning);
  const float lo = kMargin, hi = static_cast<float>(far);
  // Each side as two points in the warped image.
  const cv::Point2f t0(lo, lo + top[0]), t1(hi, lo + top[1]);
  const cv::Point2f b0(lo, hi + bottom[0]), b1(hi, hi + bottom[1]);
  const cv::Point2f l0(lo + left[0], lo), l1(lo + left[1], hi);
  const cv::Point2f r0(hi + right[0], lo), r1(hi + right[1], hi);
  const std::vector<cv::Point2f> corners = {crossing(t0, t1, l0, l1), crossing(t0, t1, r0, r1),
                                            crossing(b0, b1, r0, r1), crossing(b0, b1, l0, l1)};
  std::vector<cv::Point2f> back;
  cv::perspectiveTransform(corners, back, cv::getPerspectiveTransform(kWarpedCorners, quad.data()));
  return Quad{back[0], back[1], back[2], back[3]};
}

// Offset of the darkest line near `nominal` along one axis, summing darkness over a window.
// `sums` is the integral image of darkness; horizontal lines search y, vertical ones x.
int lineOffset(const cv::Mat &sums, bool horizontal, int nominal, int station, int search) {
  const int lo = std::max(0, station - kCellSide / 2);
  const int hi = std::min((horizontal ? sums.cols : sums.rows) - 1, station + kCellSide / 2);
  double best = -1.0;
  int bestOffset = 0;
  for (int d = -search; d <= search; ++d) {
    const int at = nominal + d;
    if (at < 0 || at + 1 >= (horizontal ? sums.rows : sums.cols)) continue;
    double s;
    if (horizontal) {
      s = sums.at<double>(at + 1, hi) - sums.at<double>(at, hi) - sums.at<double>(at + 1, lo) +
          sums.at<double>(at, lo);
    } else {
      s = sums.at<double>(hi, at + 1) - sums.at<double>(hi, at) - sums.at<double>(lo, at + 1) +
          sums.at<double>(lo, at);
    }
    // Prefer the nominal place among equals, so flat paper keeps the corner warp.
    s -= 1e-3 * std::abs(d);
    if (s > best) {
      best = s;
      bestOffset = d;
    }
  }
  return bestOffset;
}

// Median of three neighbours, then a least-squares parabola through the ten offsets.
std::array<double, 10> smoothLine(const std::array<int, 10> &raw) {
  std::array<double, 10> med{};
  for (int i = 0; i < 10; ++i) {
    int a = raw[std::max(0, i - 1)], b = raw[i], c = raw[std::min(9, i + 1)];
    med[i] = std::max(std::min(a, b), std::min(std::max(a, b), c));
  }
  cv::Mat design(10, 3, CV_64F), values(10, 1, CV_64F);
  for (int i = 0; i < 10; ++i) {
    const double t = (i - 4.5) / 4.5;
    design.at<double>(i, 0) = 1.0;
    design.at<double>(i, 1) = t;
    design.at<double>(i, 2) = t * t;
    values.at<double>(i, 0) = med[i];
  }
  cv::Mat coef;
  cv::solve(design, values, coef, cv::DECOMP_SVD);
  std::array<double, 10> out{};
  for (int i = 0; i < 10; ++i) {
    const double t = (i - 4.5) / 4.5;
    out[i] = coef.at<double>(0) + coef.at<double>(1) * t + coef.at<double>(2) * t * t;
  }
  return out;
}

}  // namespace

cv::Mat rectifyGrid(const cv::Mat &gray, const Quad &quad, const ReadingTuning &tuning,
                    Light light) {
  const cv::Mat warped = warpByCorners(gray, fittedToOutline(gray, quad, tuning));
  cv::Mat dark, across, down, acrossSums, downSums;
  cv::subtract(cv::Scalar(255), light == Light::evened ? evenLight(warped) : warped, dark);
  // Each search sees only strokes running its way, so the ends of crossing borders and the
  // strokes of digits do not pull a line off its place.
  cv::morphologyEx(dark, across, cv::MORPH_OPEN,
                   cv::getStructuringElement(cv::MORPH_RECT, cv::Size(tuning.strokeRun, 1)));
  cv::morphologyEx(dark, down, cv::MORPH_OPEN,
                   cv::getStructuringElement(cv::MORPH_RECT, cv::Size(1, tuning.strokeRun)));
  cv::integral(across, acrossSums, CV_64F);
  cv::integral(down, downSums, CV_64F);

  // Lattice of the ruled lines' crossings, in the warped image.
  cv::Mat latticeX(10, 10, CV_32F), latticeY(10, 10, CV_32F);
  for (int i = 0; i < 10; ++i) {
    std::array<int, 10> rowOffsets{}, colOffsets{};
    const int nominal = kMargin + i * kCellSide;
    for (int j = 0; j < 10; ++j) {
      const int station = kMargin + j * kCellSide;
      rowOffsets[j] = lineOffset(acrossSums, true, nominal, station, tuning.lineSearch);
      colOffsets[j] = lineOffset(downSums, false, nominal, station, tuning.lineSearch);
    }
    const auto rows = smoothLine(rowOffsets), cols = smoothLine(colOffsets);
    for (int j = 0; j < 10; ++j) {
      latticeY.at<float>(i, j) = static_cast<float>(nominal + rows[j]);
      latticeX.at<float>(j, i) = static_cast<float>(nominal + cols[j]);
    }
  }

  // Each output pixel is the bilinear blend of its cell's four crossings.
  cv::Mat mapX(kGridSide, kGridSide, CV_32F), mapY(kGridSide, kGridSide, CV_32F);
  for (int v = 0; v < kGridSide; ++v) {
    const int r = v / kCellSide;
    const float t = static_cast<float>(v - r * kCellSide) / kCellSide;
    for (int u = 0; u < kGridSide; ++u) {
      const int c = u / kCellSide;
      const float s = static_cast<float>(u - c * kCellSide) / kCellSide;
      auto blend = [&](const cv::Mat &m) {
        return (1 - s) * (1 - t) * m.at<float>(r, c) + s * (1 - t) * m.at<float>(r, c + 1) +
               (1 - s) * t * m.at<float>(r + 1, c) + s * t * m.at<float>(r + 1, c + 1);
      };
      mapX.at<float>(v, u) = blend(latticeX);
      mapY.at<float>(v, u) = blend(latticeY);
    }
  }
  cv::Mat out;
  cv::remap(warped, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return out;
}

std::optional<cv::Mat> findAndRectify(const cv::Mat &gray, const ReadingTuning &tuning) {
  // A large crop is shrunk once: both steps below work at a fraction of this size anyway.
  cv::Mat work = gray;
  const int longest = std::max(gray.cols, gray.rows);
  if (longest > kMaxWorkSide) {
    const double shrink = static_cast<double>(kMaxWorkSide) / longest;
    cv::resize(gray, work, cv::Size(), shrink, shrink, cv::INTER_AREA);
  }
  const auto quad = findGridQuad(work, GridChoice::nearestCentre, tuning);
  if (!quad) return std::nullopt;
  return rectifyGrid(work, *quad, tuning, Light::asTaken);
}

}  // namespace grivelle::ocr
