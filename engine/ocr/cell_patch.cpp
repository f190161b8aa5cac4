#include "cell_patch.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "grid_rectifier.h"

namespace grivelle::ocr {
namespace {

constexpr int kMinPiece = 4;

double percentile(const cv::Mat &image, double share) {
  std::vector<uchar> values(image.begin<uchar>(), image.end<uchar>());
  if (values.empty()) return 0.0;
  auto at = values.begin() + static_cast<std::ptrdiff_t>(share * (values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

struct Mark {
  cv::Mat mask;
  cv::Rect box;
};

// The box of piece `i` of connectedComponentsWithStats.
cv::Rect pieceBox(const cv::Mat &stats, int i) {
  return {stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
          stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT)};
}

// How many edges of an image of `size` a box reaches.
int edgesReached(const cv::Rect &box, const cv::Size &size) {
  return (box.x == 0) + (box.y == 0) + (box.x + box.width == size.width) +
         (box.y + box.height == size.height);
}

// Pixels darker than `faint` that are joined to a pixel darker than `seed`.
cv::Mat inkJoinedToSeeds(const cv::Mat &gray, double seed, double faint) {
  cv::Mat faintInk, labels;
  cv::threshold(gray, faintInk, faint, 255, cv::THRESH_BINARY_INV);
  const int count = cv::connectedComponents(faintInk, labels, 8, CV_32S);
  std::vector<uchar> seeded(count, 0);
  for (int y = 0; y < gray.rows; ++y) {
    const uchar *g = gray.ptr<uchar>(y);
    const int *l = labels.ptr<int>(y);
    for (int x = 0; x < gray.cols; ++x)
      if (g[x] <= seed) seeded[l[x]] = 1;
  }
  seeded[0] = 0;
  cv::Mat out(gray.size(), CV_8U);
  for (int y = 0; y < gray.rows; ++y) {
    const int *l = labels.ptr<int>(y);
    uchar *o = out.ptr<uchar>(y);
    for (int x = 0; x < gray.cols; ++x) o[x] = seeded[l[x]] ? 255 : 0;
  }
  return out;
}

// Whether pieces `a` and `b` of `labels` are joined by `ink` inside `box`: a shadow that runs on
// from a digit's paler strokes to the cell's edge does not part the digit.
bool joinedWithin(const cv::Mat &labels, const cv::Mat &ink, int a, int b, const cv::Rect &box) {
  cv::Mat parts;
  cv::connectedComponents(ink(box), parts, 8, CV_32S);
  std::vector<char> ofA(static_cast<std::size_t>(box.area()) + 1, 0);
  for (int y = 0; y < box.height; ++y) {
    const int *l = labels.ptr<int>(box.y + y) + box.x, *p = parts.ptr<int>(y);
    for (int x = 0; x < box.width; ++x)
      if (l[x] == a) ofA[p[x]] = 1;
  }
  for (int y = 0; y < box.height; ++y) {
    const int *l = labels.ptr<int>(box.y + y) + box.x, *p = parts.ptr<int>(y);
    for (int x = 0; x < box.width; ++x)
      if (l[x] == b && ofA[p[x]]) return true;
  }
  return false;
}

// The largest mark of digit size near the middle of a binary cell, with the pieces of its
// broken strokes; with `faint`, only a tall mark clear of the cell's edges. `shaded` tells
// whether a mark was passed over for filling the cell up to three of its edges. `paler`, when
// given, is the cell's paler ink: pieces it joins count as one mark across a wider gap, side by
// side too (a thin stroke between a digit's parts prints lighter than the parts).
std::optional<Mark> centralMark(const cv::Mat &binary, int side, bool faint,
                                const ReadingTuning &tuning, bool *shaded = nullptr,
                                const cv::Mat *paler = nullptr) {
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S);
  const cv::Mat palerInk = paler != nullptr ? cv::Mat(*paler | binary) : cv::Mat();
  // Faint print breaks a digit into pieces stacked one over another: they count as one mark.
  std::vector<int> group(count);
  std::iota(group.begin(), group.end(), 0);
  std::vector<cv::Rect> boxes(count);
  std::vector<int> areas(count);
  for (int i = 1; i < count; ++i) {
    boxes[i] = pieceBox(stats, i);
    areas[i] = stats.at<int>(i, cv::CC_STAT_AREA);
  }
  for (int i = 1; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const cv::Rect &a = boxes[i], &b = boxes[j];
      const int gapX = std::max(a.x, b.x) - std::min(a.x + a.width, b.x + b.width);
      const int gapY = std::max(a.y, b.y) - std::min(a.y + a.height, b.y + b.height);
      const bool near = (gapX < 0 && gapY <= tuning.stackGap) ||
                        (!palerInk.empty() && std::max(gapX, gapY) <= 3 * tuning.stackGap &&
                         edgesReached(a | b, binary.size()) == 0 &&
                         joinedWithin(labels, palerInk, i, j, a | b));
      if (near && areas[i] >= kMinPiece && areas[j] >= kMinPiece) {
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

  const double centre = binary.cols / 2.0;
  int main = -1, mainArea = 0;
  for (int i = 1; i < count; ++i) {
    if (group[i] != i) continue;
    const int x = groupBox[i].x, y = groupBox[i].y, w = groupBox[i].width, h = groupBox[i].height;
    const int area = groupArea[i];
    if (area < tuning.minMarkArea || h < tuning.minHeightShare * side ||
        w > tuning.maxWidthShare * side)
      continue;
    if (std::abs(x + w / 2.0 - centre) > tuning.centreShare * side) continue;
    if (std::abs(y + h / 2.0 - centre) > tuning.centreShare * side) continue;
    const int edges = edgesReached(groupBox[i], binary.size());
    if (faint && (h < tuning.faintMinHeightShare * side || edges > 0)) continue;
    // Shade in a corner of the photo fills the cell up to three of its edges; a digit does not.
    if (edges >= 3) {
      if (shaded != nullptr) *shaded = true;
      continue;
    }
    if (area > mainArea) {
      main = i;
      mainArea = area;
    }
  }
  if (main < 0) return std::nullopt;

  // Pieces of a broken stroke that lie within the main mark's box belong to it.
  cv::Rect box = groupBox[main];
  const cv::Rect reach(box.x - 2, box.y - 2, box.width + 4, box.height + 4);
  Mark mark{cv::Mat::zeros(labels.size(), CV_8U), box};
  for (int i = 1; i < count; ++i) {
    if (group[i] == main || (boxes[i] & reach) == boxes[i]) {
      mark.mask |= labels == i;
      mark.box |= boxes[i];
    }
  }
  return mark;
}

// Percentile of the grey levels under a mask.
double maskedPercentile(const cv::Mat &gray, const cv::Mat &mask, double share) {
  std::vector<uchar> values;
  for (int y = 0; y < gray.rows; ++y) {
    const uchar *g = gray.ptr<uchar>(y);
    const uchar *m = mask.ptr<uchar>(y);
    for (int x = 0; x < gray.cols; ++x)
      if (m[x] != 0) values.push_back(g[x]);
  }
  if (values.empty()) return 255.0;
  auto at = values.begin() + static_cast<std::ptrdiff_t>(share * (values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

// Ink of the pieces of a binary cell clear of its edges that are not the mark's.
int inkBeside(const cv::Mat &binary, const cv::Mat &mask) {
  cv::Mat others = binary & ~mask, labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(others, labels, stats, centroids, 8, CV_32S);
  int ink = 0;
  for (int i = 1; i < count; ++i) {
    const int area = stats.at<int>(i, cv::CC_STAT_AREA);
    if (edgesReached(pieceBox(stats, i), binary.size()) == 0 && area >= kMinPiece) ink += area;
  }
  return ink;
}

MarkTraits markTraits(const cv::Mat &inner, const cv::Mat &binary, const cv::Mat &mask,
                      const cv::Rect &box, double paper, const InkLevels &levels) {
  const double side = std::min(inner.cols, inner.rows);
  MarkTraits t;
  t.height = box.height / side;
  t.width = box.width / side;
  const double dx = box.x + box.width / 2.0 - inner.cols / 2.0;
  const double dy = box.y + box.height / 2.0 - inner.rows / 2.0;
  t.offCentre = std::hypot(dx, dy) / side;
  t.top = box.y / side;
  t.across = dx / side;
  const double darkest = maskedPercentile(inner, mask, 0.05);
  const double typical = maskedPercentile(inner, mask, 0.5);
  t.depth = (paper - darkest) / std::max(1.0, levels.paper - levels.ink);
  t.level = typical / std::max(1.0, paper);
  const double area = cv::countNonZero(mask);
  std::vector<std::vector<cv::Point>> outlines;
  cv::findContours(mask.clone(), outlines, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
  double perimeter = 0;
  for (const auto &o : outlines) perimeter += cv::arcLength(o, true);
  t.stroke = 2.0 * area / std::max(1.0, perimeter) / std::max(1, box.height);
  t.fill = area / std::max(1, box.area());
  const double spread = maskedPercentile(inner, mask, 0.8) - darkest;
  t.evenness = spread / std::max(1.0, paper - darkest);
  cv::Mat grown;
  cv::dilate(mask, grown, cv::Mat());
  t.company = inkBeside(binary, grown) / std::max(1.0, area);
  return t;
}

}  // namespace

cv::Mat evenLight(const cv::Mat &grid) {
  // No square half a cell wide fits inside a digit, even a blurred one; a shadow's edge is
  // kept, as a closing keeps any straight edge.
  constexpr int kPaperSquare = kCellSide / 2 + 1;
  cv::Mat paper;
  cv::morphologyEx(grid, paper, cv::MORPH_CLOSE,
                   cv::getStructuringElement(cv::MORPH_RECT, {kPaperSquare, kPaperSquare}));
  // The lit paper keeps its level; the rest is raised to it.
  const double lit = percentile(paper, 0.9);
  cv::Mat out;
  cv::divide(grid, cv::max(paper, 1), out, lit, CV_8U);
  return out;
}

InkLevels measureInk(const cv::Mat &grid) {
  cv::Mat smooth;
  cv::GaussianBlur(grid, smooth, cv::Size(3, 3), 0);
  return {percentile(smooth, 0.6), percentile(smooth, 0.01)};
}

std::optional<DigitPatch> extractDigitPatch(const cv::Mat &cell, const InkLevels &levels,
                                            const ReadingTuning &tuning, MarkTraits *traits) {
  const int side = std::min(cell.cols, cell.rows);
  const int margin = static_cast<int>(std::lround(side * tuning.marginShare));
  cv::Mat inner;
  cv::GaussianBlur(cell(cv::Rect(margin, margin, cell.cols - 2 * margin, cell.rows - 2 * margin)),
                   inner, cv::Size(3, 3), 0);
  const double paper = percentile(inner, 0.7);
  double darkest = 0, brightest = 0;
  cv::minMaxLoc(inner, &darkest, &brightest);
  // Contrast relative to the paper's brightness, so cells in shadow compare fairly.
  const double contrast = (levels.paper - levels.ink) / std::max(1.0, levels.paper);
  const double reach = (paper - darkest) / (contrast * std::max(1.0, paper));
  if (reach < tuning.faintContrastShare) return std::nullopt;
  const bool faint = reach < tuning.minContrastShare;

  const double seed = (paper + darkest) / 2.0;
  const double paleLevel = paper - tuning.faintShare * (paper - darkest);
  cv::Mat binary, paler;
  cv::threshold(inner, binary, seed, 255, cv::THRESH_BINARY_INV);
  cv::threshold(inner, paler, paleLevel, 255, cv::THRESH_BINARY_INV);
  bool shaded = false;
  auto mark = centralMark(binary, side, faint, tuning, &shaded, &paler);
  // The cell at the level the mark was found at, for the ink beside it.
  cv::Mat found = binary;
  // A digit in shade joins the shade at the midway level; only its darker strokes stand apart,
  // clear of the cell's edges as a faint mark must be.
  for (const double share : tuning.shadedLevels) {
    if (mark || !shaded) break;
    shaded = false;
    cv::threshold(inner, binary, paper - share * (paper - darkest), 255, cv::THRESH_BINARY_INV);
    mark = centralMark(binary, side, true, tuning, &shaded);
    found = binary;
  }
  // Faint ink grown from the seeds may run into shadows, which reach the cell's edges.
  if (!mark && !faint) {
    found = inkJoinedToSeeds(inner, seed, paleLevel);
    mark = centralMark(found, side, true, tuning);
  }
  if (!mark) return std::nullopt;
  cv::Mat mask = mark->mask.clone();
  const cv::Rect box = mark->box;
  if (traits != nullptr) *traits = markTraits(inner, found, mark->mask, box, paper, levels);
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
