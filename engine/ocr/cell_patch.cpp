#include "cell_patch.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace grivelle::ocr {
namespace {

constexpr double kMarginShare = 0.1;
constexpr double kMinContrastShare = 0.35;
// Digits stand at least this share of the cell high; pencil marks are smaller.
constexpr double kMinHeightShare = 0.24;
constexpr double kMaxWidthShare = 0.8;
constexpr double kCentreShare = 0.22;
constexpr int kMinArea = 10;
constexpr int kStackGap = 3;  // pixels between stacked pieces of one digit
constexpr int kMinPiece = 4;

double percentile(const cv::Mat &image, double share) {
  std::vector<uchar> values(image.begin<uchar>(), image.end<uchar>());
  if (values.empty()) return 0.0;
  auto at = values.begin() + static_cast<std::ptrdiff_t>(share * (values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

}  // namespace

InkLevels measureInk(const cv::Mat &grid) {
  cv::Mat smooth;
  cv::GaussianBlur(grid, smooth, cv::Size(3, 3), 0);
  return {percentile(smooth, 0.6), percentile(smooth, 0.01)};
}

std::optional<DigitPatch> extractDigitPatch(const cv::Mat &cell, const InkLevels &levels) {
  const int side = std::min(cell.cols, cell.rows);
  const int margin = static_cast<int>(std::lround(side * kMarginShare));
  cv::Mat inner;
  cv::GaussianBlur(cell(cv::Rect(margin, margin, cell.cols - 2 * margin, cell.rows - 2 * margin)),
                   inner, cv::Size(3, 3), 0);
  const double paper = percentile(inner, 0.7);
  double darkest = 0, brightest = 0;
  cv::minMaxLoc(inner, &darkest, &brightest);
  // Contrast relative to the paper's brightness, so cells in shadow compare fairly.
  const double contrast = (levels.paper - levels.ink) / std::max(1.0, levels.paper);
  if (paper - darkest < kMinContrastShare * contrast * std::max(1.0, paper)) return std::nullopt;

  cv::Mat binary;
  cv::threshold(inner, binary, (paper + darkest) / 2.0, 255, cv::THRESH_BINARY_INV);
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S);
  // Faint print breaks a digit into pieces stacked one over another: they count as one mark.
  std::vector<int> group(count);
  std::iota(group.begin(), group.end(), 0);
  std::vector<cv::Rect> boxes(count);
  std::vector<int> areas(count);
  for (int i = 1; i < count; ++i) {
    boxes[i] = cv::Rect(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                        stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    areas[i] = stats.at<int>(i, cv::CC_STAT_AREA);
  }
  for (int i = 1; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const cv::Rect &a = boxes[i], &b = boxes[j];
      const bool overlapX = a.x < b.x + b.width && b.x < a.x + a.width;
      const int gap = std::max(a.y, b.y) - std::min(a.y + a.height, b.y + b.height);
      if (overlapX && gap <= kStackGap && areas[i] >= kMinPiece && areas[j] >= kMinPiece) {
        const int from = group[j], to = group[i];
        for (int &g : group) g = g == from ? to : g;
      }
    }
  }
  std::vector<cv::Rect> groupBox(count);
  std::vector<int> groupArea(count, 0);
  for (int i = 1; i < count; ++i) {
    const int g = group[i];
    groupBox[g] = groupArea[g] == 0 ? boxes[i] : (groupBox[g] | boxes[i]);
    groupArea[g] += areas[i];
  }

  const double centre = inner.cols / 2.0;
  int main = -1, mainArea = 0;
  for (int i = 1; i < count; ++i) {
    if (group[i] != i) continue;
    const int x = groupBox[i].x, y = groupBox[i].y, w = groupBox[i].width, h = groupBox[i].height;
    const int area = groupArea[i];
    if (area < kMinArea || h < kMinHeightShare * side || w > kMaxWidthShare * side) continue;
    if (std::abs(x + w / 2.0 - centre) > kCentreShare * side) continue;
    if (std::abs(y + h / 2.0 - centre) > kCentreShare * side) continue;
    if (area > mainArea) {
      main = i;
      mainArea = area;
    }
  }
  if (main < 0) return std::nullopt;

  // Pieces of a broken stroke that lie within the main mark's box belong to it.
  cv::Rect box = groupBox[main];
  const cv::Rect reach(box.x - 2, box.y - 2, box.width + 4, box.height + 4);
  cv::Mat mask = cv::Mat::zeros(labels.size(), CV_8U);
  for (int i = 1; i < count; ++i) {
    if (group[i] == main || (boxes[i] & reach) == boxes[i]) {
      mask |= labels == i;
      box |= boxes[i];
    }
  }
  cv::dilate(mask, mask, cv::Mat());

  // Soft ink inside the mark, so thin strokes keep their shape when scaled down.
  cv::Mat ink;
  inner.convertTo(ink, CV_32F, -1.0 / std::max(1.0, paper - darkest),
                  paper / std::max(1.0, paper - darkest));
  cv::min(cv::max(ink, 0.0), 1.0, ink);
  ink.setTo(0.0f, ~mask);

  const double scale = static_cast<double>(kPatchSide) / std::max(box.width, box.height);
  const int w = std::max(1, static_cast<int>(std::lround(box.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(box.height * scale)));
  cv::Mat scaled;
  cv::resize(ink(box), scaled, cv::Size(std::min(w, kPatchSide), std::min(h, kPatchSide)), 0, 0,
             cv::INTER_AREA);
  cv::Mat patch = cv::Mat::zeros(kPatchSide, kPatchSide, CV_32F);
  scaled.copyTo(patch(cv::Rect((kPatchSide - scaled.cols) / 2, (kPatchSide - scaled.rows) / 2,
                               scaled.cols, scaled.rows)));
  DigitPatch out{};
  std::copy(patch.begin<float>(), patch.end<float>(), out.begin());
  return out;
}

}  // namespace grivelle::ocr
