#include "grid_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "cell_cluster.h"
#include "ocr_image.h"

namespace grivelle::ocr {
namespace {

constexpr double kWorkSide = 720.0;
constexpr int kScoreCell = 32;
constexpr int kScoreWander = 4;
constexpr std::size_t kMaxCandidates = 12;
constexpr float kGrowSlack = 0.01f;
constexpr int kGrowWander = 8;
// Longest side against shortest of the rectangle on the page a grid's quad shows, allowing for
// the camera's tilt: two grids taken for one are longer.
constexpr double kMaxPageAspect = 1.3;
// Focal lengths of the lenses that take photos, in the image's longer side.
constexpr double kWidestFocal = 0.5, kLongestFocal = 3.0;
// How far, in cells, a corner may lie off a lattice line and still be on it.
constexpr float kLatticeSlack = 0.35f;
// Grid score of a lattice plain enough to be a grid's whatever tilt its sides suggest.
constexpr double kPlainLattice = 0.25;
// Pixels along the image's edges whose ink is judged by the window's part inside the image.
constexpr int kEdgeBand = 4;
// Narrowest stroke, in pixels of the work image, that a solid outline keeps.
constexpr int kMinSolidReach = 7;

std::optional<Quad> extremeCorners(const std::vector<cv::Point> &hull) {
  auto by = [&](auto key) {
    return *std::min_element(hull.begin(), hull.end(), [&](const cv::Point &a, const cv::Point &b) {
      return key(a) < key(b);
    });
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
    if (approx.size() < 4) return std::nullopt;
  }
  return extremeCorners(hull);
}

// Ink (255) where a pixel is darker by `offset` than the mean of the window around it, the mean
// taken over the part of the window inside the image.
cv::Mat inkInside(const cv::Mat &gray, int window, double offset) {
  const cv::Size box(window, window);
  cv::Mat sum, count, mean;
  cv::boxFilter(gray, sum, CV_32F, box, cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
  cv::boxFilter(cv::Mat(gray.size(), CV_32F, cv::Scalar(1)), count, CV_32F, box, cv::Point(-1, -1),
                false, cv::BORDER_CONSTANT);
  cv::divide(sum, count, mean);
  mean.convertTo(mean, CV_8U);
  cv::Mat below;
  cv::subtract(mean, gray, below, cv::noArray(), CV_16S);
  return below >= static_cast<int>(std::floor(offset));
}

// Darkness of the ten horizontal lines against the cell middles, cell by cell, letting each
// line wander a few pixels so a slightly bent or misplaced line still counts.
double lineContrast(const cv::Mat &dark, int margin) {
  std::vector<double> lines, middles;
  auto rowMean = [&](int y, int x0) { return cv::mean(dark(cv::Rect(x0, y, kScoreCell, 1)))[0]; };
  for (int j = 0; j < 9; ++j) {
    const int x0 = margin + j * kScoreCell;
    for (int i = 0; i <= 9; ++i) {
      const int y = margin + i * kScoreCell;
      double best = 0.0;
      for (int d = -kScoreWander; d <= kScoreWander; ++d) best = std::max(best, rowMean(y + d, x0));
      lines.push_back(best);
      if (i < 9) middles.push_back(rowMean(y + kScoreCell / 2, x0));
    }
  }
  return median(lines) - median(middles);
}

// Darkness of the ten horizontal lines against the paper just beside them, cell by cell: the
// lighter of the strips a fifth of a cell above and below each line, which handwriting in the
// cells seldom reaches. Each strip is taken at its median, which a digit's strokes crossing it
// do not darken, as is the line, which runs the whole cell while a stroke crosses it.
double besideLineContrast(const cv::Mat &dark, int margin) {
  constexpr int kBeside = kScoreCell / 5 + kScoreWander / 2;
  std::vector<double> contrasts;
  std::array<uchar, kScoreCell> row;
  auto rowMedian = [&](int y, int x0) {
    const uchar *from = dark.ptr<uchar>(y) + x0;
    std::copy(from, from + kScoreCell, row.begin());
    std::nth_element(row.begin(), row.begin() + kScoreCell / 2, row.end());
    return static_cast<int>(row[kScoreCell / 2]);
  };
  for (int j = 0; j < 9; ++j) {
    const int x0 = margin + j * kScoreCell;
    for (int i = 0; i <= 9; ++i) {
      const int y = margin + i * kScoreCell;
      // A line several rows wide is as dark along each of them: the strips lie beyond all of
      // them, so the line is judged alike whichever way up the image is.
      int best = -1, first = y, last = y;
      for (int d = -kScoreWander; d <= kScoreWander; ++d) {
        const int level = rowMedian(y + d, x0);
        if (level > best) {
          best = level;
          first = last = y + d;
        } else if (level == best) {
          last = y + d;
        }
      }
      const int above = std::max(0, first - kBeside),
                below = std::min(dark.rows - 1, last + kBeside);
      contrasts.push_back(best - std::min(rowMedian(above, x0), rowMedian(below, x0)));
    }
  }
  return median(contrasts);
}

// The inside of a quad warped square, nine score cells a side within `margin`, as darkness, with
// its grey range (0 when too flat to show lines).
std::pair<cv::Mat, double> darkInside(const cv::Mat &gray, const Quad &quad, int margin) {
  const int side = 9 * kScoreCell + 2 * margin;
  const float m = static_cast<float>(margin), far = static_cast<float>(margin + 9 * kScoreCell);
  const cv::Point2f target[4] = {{m, m}, {far, m}, {far, far}, {m, far}};
  const cv::Mat transform = cv::getPerspectiveTransform(quad.data(), target);
  cv::Mat warped;
  cv::warpPerspective(gray, warped, transform, cv::Size(side, side), cv::INTER_LINEAR,
                      cv::BORDER_REPLICATE);
  // The grey levels a fiftieth of the way up and a twentieth of the way down, by counting.
  std::array<std::size_t, 256> counts{};
  for (int y = 0; y < warped.rows; ++y) {
    const uchar *row = warped.ptr<uchar>(y);
    for (int x = 0; x < warped.cols; ++x) ++counts[row[x]];
  }
  auto level = [&](std::size_t rank) {
    std::size_t below = 0;
    for (int v = 0; v < 256; ++v) {
      below += counts[v];
      if (below > rank) return static_cast<double>(v);
    }
    return 255.0;
  };
  const std::size_t n = warped.total();
  const double lo = level(n / 50), hi = level(n * 19 / 20);
  if (hi - lo < 20) return {cv::Mat(), 0.0};
  cv::Mat dark;
  cv::subtract(cv::Scalar(255), warped, dark);
  return {dark, hi - lo};
}

// How plainly the ten ruled lines each way stand out against the paper just beside them, which
// digits written into the cells seldom darken.
double handScore(const cv::Mat &gray, const Quad &quad) {
  const int margin = kScoreWander + 1 + kScoreCell / 4;
  const auto [dark, range] = darkInside(gray, quad, margin);
  if (range <= 0) return 0.0;
  return std::min(besideLineContrast(dark, margin), besideLineContrast(dark.t(), margin)) / range;
}

// How plainly each of the four box lines of a quad stands out along its whole length: for each
// line the weakest but one of its nine cell segments, against the cell middles, across the range.
std::vector<double> boxLineContrasts(const cv::Mat &gray, const Quad &quad, int wander) {
  const int margin = wander + 1;
  const auto [dark, range] = darkInside(gray, quad, margin);
  if (range <= 0) return {};
  std::vector<double> contrasts;
  for (const cv::Mat &image : {dark, cv::Mat(dark.t())}) {
    auto rowMean = [&](int y, int x0) {
      return cv::mean(image(cv::Rect(x0, y, kScoreCell, 1)))[0];
    };
    std::vector<double> middles;
    for (int i = 0; i < 9; ++i) {
      for (int j = 0; j < 9; ++j) {
        middles.push_back(
            rowMean(margin + i * kScoreCell + kScoreCell / 2, margin + j * kScoreCell));
      }
    }
    const double background = median(middles);
    for (int i = 0; i <= 9; i += 3) {
      std::vector<double> segments;
      for (int j = 0; j < 9; ++j) {
        double best = 0.0;
        for (int d = -wander; d <= wander; ++d) {
          best = std::max(best, rowMean(margin + i * kScoreCell + d, margin + j * kScoreCell));
        }
        segments.push_back(best);
      }
      std::sort(segments.begin(), segments.end());
      contrasts.push_back((segments[1] - background) / range);
    }
  }
  return contrasts;
}

// Outlines of solid shapes: each outline of strokes filled in, then opened so that thin strokes
// running into it (a page's edge, a shadow's rim, handwriting beside the grid) fall away and a
// grid stands alone as a filled quad.
std::vector<std::vector<cv::Point>> solidOutlines(const cv::Mat &strokes) {
  std::vector<std::vector<cv::Point>> outer;
  cv::findContours(strokes, outer, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  cv::Mat solid = cv::Mat::zeros(strokes.size(), CV_8U);
  cv::drawContours(solid, outer, -1, cv::Scalar(255), cv::FILLED);
  const int reach = std::max(kMinSolidReach, std::max(strokes.cols, strokes.rows) / 48);
  cv::morphologyEx(solid, solid, cv::MORPH_OPEN,
                   cv::getStructuringElement(cv::MORPH_RECT, cv::Size(reach, reach)));
  std::vector<std::vector<cv::Point>> shapes;
  cv::findContours(solid, shapes, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  return shapes;
}

// The quad with each side moved, by up to a quarter of a cell, onto the darkest line near it: a
// box found by the hole inside its ruling sits a little within its lines, which growing it would
// multiply.
Quad snappedToLines(const cv::Mat &gray, const Quad &quad) {
  constexpr int kSide = 9 * kScoreCell, kReach = kSide / 12, kPad = kReach + 1;
  const float p = static_cast<float>(kPad), far = static_cast<float>(kPad + kSide);
  const cv::Point2f target[4] = {{p, p}, {far, p}, {far, far}, {p, far}};
  const cv::Mat toBox = cv::getPerspectiveTransform(quad.data(), target);
  cv::Mat warped;
  cv::warpPerspective(gray, warped, toBox, cv::Size(kSide + 2 * kPad, kSide + 2 * kPad),
                      cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  auto darkest = [&](const cv::Mat &image, int at) {
    int best = 0;
    double lowest = 256.0;
    for (int d = -kReach; d <= kReach; ++d) {
      const double mean = cv::mean(image(cv::Rect(kPad, at + d, kSide, 1)))[0];
      if (mean < lowest) {
        lowest = mean;
        best = d;
      }
    }
    return static_cast<float>(best);
  };
  const cv::Mat across = warped.t();
  const float top = p + darkest(warped, kPad), bottom = far + darkest(warped, kPad + kSide);
  const float left = p + darkest(across, kPad), right = far + darkest(across, kPad + kSide);
  const std::vector<cv::Point2f> moved = {
      {left, top}, {right, top}, {right, bottom}, {left, bottom}};
  std::vector<cv::Point2f> back;
  cv::perspectiveTransform(moved, back, toBox.inv());
  return Quad{back[0], back[1], back[2], back[3]};
}

// A grid is square on the page: seen at a slant its sides stay within the side ratio, while two
// grids side by side taken for one are twice as long as they are high.
bool squareEnough(double across, double down, const ReadingTuning &tuning) {
  return std::max(across, down) <= tuning.maxSideRatio * std::min(across, down);
}

bool squareEnough(const Quad &quad, const ReadingTuning &tuning) {
  return squareEnough(meanWidth(quad), meanHeight(quad), tuning);
}

// The width against the height of the rectangle on the page that a camera aimed at the image's
// middle, its focal length the square root of `focal2`, saw as `quad`.
double pageAspect(const Quad &quad, cv::Size image, double focal2) {
  const double cx = image.width / 2.0, cy = image.height / 2.0;
  auto lifted = [&](const cv::Point2f &p) { return cv::Vec3d(p.x - cx, p.y - cy, 1.0); };
  const cv::Vec3d tl = lifted(quad[0]), tr = lifted(quad[1]), br = lifted(quad[2]),
                  bl = lifted(quad[3]);
  const double towardsTr = tr.cross(br).dot(bl), towardsBl = bl.cross(br).dot(tr);
  if (std::abs(towardsTr) < 1e-9 || std::abs(towardsBl) < 1e-9) return 1e9;
  const cv::Vec3d across = tl.cross(br).dot(bl) / towardsTr * tr - tl;
  const cv::Vec3d down = tl.cross(br).dot(tr) / towardsBl * bl - tl;
  auto length2 = [&](const cv::Vec3d &v) {
    return (v[0] * v[0] + v[1] * v[1]) / focal2 + v[2] * v[2];
  };
  return std::sqrt(length2(across) / std::max(1e-12, length2(down)));
}

// Whether a quad with the given grid score could show a square grid: a camera with a lens from
// wide to long could have seen a near-square page rectangle so. How the sides converge tells the
// focal length poorly (bending and a slight shear throw it off), and the aspect moves one way as
// the focal length grows, so the lenses at either end bound it. A quad near square as seen whose
// lattice stands out plainly is kept too; one with a corner dragged off the grid does not show
// its lattice plainly.
bool nearSquare(const Quad &quad, cv::Size image, double score) {
  const double side = std::max(image.width, image.height);
  const double wide = pageAspect(quad, image, std::pow(kWidestFocal * side, 2)),
               longest = pageAspect(quad, image, std::pow(kLongestFocal * side, 2));
  if (std::min(wide, longest) <= kMaxPageAspect && std::max(wide, longest) >= 1 / kMaxPageAspect)
    return true;
  const double seen = meanWidth(quad) / std::max(1e-6, meanHeight(quad));
  return score >= kPlainLattice && std::max(seen, 1 / seen) <= kMaxPageAspect;
}

// The corners of `part` on the nine-by-nine lattice of `grid`, in cells.
std::vector<cv::Point2f> onLattice(const Quad &grid, const Quad &part) {
  const cv::Point2f lattice[4] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}};
  std::vector<cv::Point2f> corners(part.begin(), part.end()), mapped;
  cv::perspectiveTransform(corners, mapped, cv::getPerspectiveTransform(grid.data(), lattice));
  return mapped;
}

// Whether the corners of `part` lie on lines of the nine-by-nine lattice of `grid`, within a
// share of a cell, as the corners of a grid's boxes do.
bool holdsOnLattice(const Quad &grid, const Quad &part) {
  auto onLine = [](float v) {
    return v > -kLatticeSlack && v < 9 + kLatticeSlack &&
           std::abs(v - std::round(v)) <= kLatticeSlack;
  };
  const auto mapped = onLattice(grid, part);
  return std::all_of(mapped.begin(), mapped.end(),
                     [&](const cv::Point2f &p) { return onLine(p.x) && onLine(p.y); });
}

// Whether `part` lies on the lattice of `grid` as one of its nine boxes, within a share of a cell.
bool holdsAsBox(const Quad &grid, const Quad &part) {
  const auto mapped = onLattice(grid, part);
  const float left = std::round(mapped[0].x / 3) * 3, top = std::round(mapped[0].y / 3) * 3;
  if (left < 0 || top < 0 || left > 6 || top > 6) return false;
  const cv::Point2f box[4] = {{left, top}, {left + 3, top}, {left + 3, top + 3}, {left, top + 3}};
  for (int i = 0; i < 4; ++i) {
    if (std::abs(mapped[i].x - box[i].x) > kLatticeSlack ||
        std::abs(mapped[i].y - box[i].y) > kLatticeSlack)
      return false;
  }
  return true;
}

// Two grids standing close are joined by the print between them into one long outline. Such an
// outline is cut across its long side where the fewest strokes cross, near its middle.
std::vector<std::vector<cv::Point>> splitAtGap(const cv::Mat &binary,
                                               const std::vector<cv::Point> &contour,
                                               double minArea, const ReadingTuning &tuning) {
  const cv::Rect box = cv::boundingRect(contour);
  if (box.area() < 2 * minArea) return {};
  if (squareEnough(box.width, box.height, tuning)) return {};
  const bool wide = box.width >= box.height;
  const int length = wide ? box.width : box.height;
  cv::Mat counts;
  cv::reduce(binary(box) / 255, counts, wide ? 0 : 1, cv::REDUCE_SUM, CV_32S);
  if (!wide) counts = counts.t();
  int cut = -1, fewest = 0;
  for (int i = static_cast<int>(tuning.gapSearch * length); i < (1 - tuning.gapSearch) * length;
       ++i) {
    const int count = counts.at<int>(0, i);
    if (cut < 0 || count < fewest) {
      cut = i;
      fewest = count;
    }
  }
  std::vector<double> all(counts.begin<int>(), counts.end<int>());
  if (cut < 0 || fewest > tuning.gapShare * median(all)) return {};
  std::vector<std::vector<cv::Point>> parts(2);
  for (const cv::Point &p : contour) {
    const int along = wide ? p.x - box.x : p.y - box.y;
    parts[along < cut ? 0 : 1].push_back(p);
  }
  // Each part must be about square, as a grid is.
  for (const auto &part : parts) {
    if (part.size() < 3) return {};
    const cv::Rect r = cv::boundingRect(part);
    if (!squareEnough(r.width, r.height, tuning)) return {};
  }
  return parts;
}

// A grid whose thin lines print faintly can be found as one of its boxes alone. When the ruling
// carries on outward, the quad three times larger holding it as one box has strong box lines all
// along its thirds and is taken instead.
Quad grownFromBox(const cv::Mat &gray, const Quad &quad, const ReadingTuning &tuning) {
  const cv::Point2f unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const float slack = kGrowSlack * static_cast<float>(std::max(gray.cols, gray.rows));
  const auto own = boxLineContrasts(gray, quad, kScoreWander);
  if (own.empty()) return quad;
  const double edge = std::min({own[0], own[3], own[4], own[7]});
  // A whole grid shows its box lines at its thirds; a lone box shows only faint thin lines there.
  if (std::max({own[1], own[2], own[5], own[6]}) >= tuning.boxLineShare * edge) return quad;
  // Growing multiplies any error in the box's corners, so grow it both as found and snapped to
  // its lines.
  Quad best = quad;
  double bestWeakest = tuning.boxLineShare * edge;
  for (const Quad &box : {quad, snappedToLines(gray, quad)}) {
    const cv::Mat toImage = cv::getPerspectiveTransform(unit, box.data());
    for (int oy = 0; oy < 3; ++oy) {
      for (int ox = 0; ox < 3; ++ox) {
        const float x0 = static_cast<float>(-ox), y0 = static_cast<float>(-oy);
        std::vector<cv::Point2f> corners = {{x0, y0}, {x0 + 3, y0}, {x0 + 3, y0 + 3}, {x0, y0 + 3}},
                                 mapped;
        cv::perspectiveTransform(corners, mapped, toImage);
        const bool inside = std::all_of(mapped.begin(), mapped.end(), [&](const cv::Point2f &p) {
          return p.x >= -slack && p.y >= -slack && p.x <= gray.cols - 1 + slack &&
                 p.y <= gray.rows - 1 + slack;
        });
        if (!inside) continue;
        const Quad grown{mapped[0], mapped[1], mapped[2], mapped[3]};
        const auto lines = boxLineContrasts(gray, grown, kGrowWander);
        if (lines.empty()) continue;
        const double weakest = *std::min_element(lines.begin(), lines.end());
        if (weakest > bestWeakest) {
          best = grown;
          bestWeakest = weakest;
        }
      }
    }
  }
  return best;
}

// A grid blurred or filled in by hand can show its lattice too faintly to pass as a grid while
// one of its boxes passes plainly. An outline found around that box, holding it as one of its
// nine boxes and ruled not far less plainly, is the grid.
Quad enclosingGrid(const cv::Mat &gray, const Quad &box, double boxScore,
                   const std::vector<Quad> &outlines, const ReadingTuning &tuning) {
  Quad best = box;
  double bestScore = tuning.otherGridShare * boxScore;
  for (const Quad &outline : outlines) {
    if (quadArea(outline) <= 4 * quadArea(box) || !squareEnough(outline, tuning) ||
        !holdsAsBox(outline, box))
      continue;
    const double score = std::max(gridScore(gray, outline), handScore(gray, outline));
    if (score > bestScore && nearSquare(outline, gray.size(), score)) {
      best = outline;
      bestScore = score;
    }
  }
  return best;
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
  const auto first =
      std::min_element(sorted.begin(), sorted.end(),
                       [](const auto &a, const auto &b) { return a.x + a.y < b.x + b.y; });
  std::rotate(sorted.begin(), first, sorted.end());
  return Quad{sorted[0], sorted[1], sorted[2], sorted[3]};
}

cv::Point2f quadCentre(const Quad &quad) { return (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25f; }

double meanWidth(const Quad &quad) {
  return (cv::norm(quad[1] - quad[0]) + cv::norm(quad[2] - quad[3])) / 2;
}

double meanHeight(const Quad &quad) {
  return (cv::norm(quad[3] - quad[0]) + cv::norm(quad[2] - quad[1])) / 2;
}

double quadArea(const Quad &quad) {
  const std::vector<cv::Point2f> polygon(quad.begin(), quad.end());
  return cv::contourArea(polygon);
}

double gridScore(const cv::Mat &gray, const Quad &quad) {
  const int margin = kScoreWander + 1;
  const auto [dark, range] = darkInside(gray, quad, margin);
  if (range <= 0) return 0.0;
  return std::min(lineContrast(dark, margin), lineContrast(dark.t(), margin)) / range;
}

std::optional<Quad> findGridQuad(const cv::Mat &gray, GridChoice choice,
                                 const ReadingTuning &tuning) {
  if (gray.empty() || gray.cols < 27 || gray.rows < 27) return std::nullopt;
  const double scale = std::min(1.0, kWorkSide / std::max(gray.cols, gray.rows));
  cv::Mat small;
  if (scale < 1.0) {
    cv::resize(gray, small, cv::Size(), scale, scale, cv::INTER_AREA);
  } else {
    small = gray.clone();
  }
  cv::GaussianBlur(small, small, cv::Size(3, 3), 0);
  const int window = oddWindow(small, tuning.thresholdWindow, 11);
  cv::Mat binary;
  cv::adaptiveThreshold(small, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                        window, tuning.thresholdOffset);
  // The threshold repeats the image's edge outward, which hides a line lying on it.
  const cv::Mat inside = inkInside(small, window, tuning.thresholdOffset);
  const int band = std::min({kEdgeBand, small.cols, small.rows});
  for (const cv::Rect strip :
       {cv::Rect(0, 0, small.cols, band), cv::Rect(0, small.rows - band, small.cols, band),
        cv::Rect(0, 0, band, small.rows), cv::Rect(small.cols - band, 0, band, small.rows)})
    binary(strip) |= inside(strip);
  // Keep only long straight strokes, so print touching the grid does not join its outline.
  const int reach = std::max(10, std::max(small.cols, small.rows) / 40);
  cv::Mat across, down;
  cv::morphologyEx(binary, across, cv::MORPH_OPEN,
                   cv::getStructuringElement(cv::MORPH_RECT, cv::Size(reach, 1)));
  cv::morphologyEx(binary, down, cv::MORPH_OPEN,
                   cv::getStructuringElement(cv::MORPH_RECT, cv::Size(1, reach)));
  cv::bitwise_or(across, down, binary);
  cv::dilate(binary, binary, cv::Mat());

  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
  const double minArea = tuning.minAreaShare * small.cols * small.rows;
  const std::size_t found = contours.size();
  for (std::size_t i = 0; i < found; ++i) {
    for (auto &part : splitAtGap(binary, contours[i], minArea, tuning))
      contours.push_back(std::move(part));
  }
  // The quads of the largest outlines that fill their hulls.
  auto outlineQuads = [&](const std::vector<std::vector<cv::Point>> &outlines) {
    std::vector<std::pair<double, std::vector<cv::Point>>> hulls;
    for (const auto &contour : outlines) {
      std::vector<cv::Point> hull;
      cv::convexHull(contour, hull);
      const double area = cv::contourArea(hull);
      if (area >= minArea) hulls.emplace_back(area, std::move(hull));
    }
    std::sort(hulls.begin(), hulls.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    if (hulls.size() > kMaxCandidates) hulls.resize(kMaxCandidates);
    std::vector<Quad> quads;
    for (const auto &[hullArea, hull] : hulls) {
      const auto quad = quadFromHull(hull);
      if (!quad) continue;
      const double area = quadArea(*quad);
      if (std::min(area, hullArea) / std::max(area, hullArea) >= tuning.minHullFill)
        quads.push_back(*quad);
    }
    return quads;
  };
  std::vector<Quad> candidates = outlineQuads(contours);
  for (const Quad &quad : cellClusterQuads(binary, tuning)) candidates.push_back(quad);
  // A solid shape's quad is new where no outline found already gave it.
  for (const Quad &solid : outlineQuads(solidOutlines(binary))) {
    const double near = tuning.sharedCorner * std::sqrt(quadArea(solid));
    const bool known = std::any_of(candidates.begin(), candidates.end(), [&](const Quad &quad) {
      for (int i = 0; i < 4; ++i) {
        if (cv::norm(quad[i] - solid[i]) > near) return false;
      }
      return true;
    });
    if (!known) candidates.push_back(solid);
  }

  std::vector<std::pair<Quad, double>> grids;
  double bestScore = 0.0;
  for (const Quad &quad : candidates) {
    if (quadArea(quad) < minArea || !squareEnough(quad, tuning)) continue;
    // Digits written into the cells darken their middles, not the paper along the lines.
    const double score = std::max(gridScore(small, quad), handScore(small, quad));
    if (score < tuning.minGridScore || !nearSquare(quad, small.size(), score)) continue;
    grids.emplace_back(quad, score);
    bestScore = std::max(bestScore, score);
  }
  // Quads grouped by place: each joins the largest one holding its centre.
  std::vector<std::pair<Quad, double>> bySize = grids;
  std::stable_sort(bySize.begin(), bySize.end(), [](const auto &a, const auto &b) {
    return quadArea(a.first) > quadArea(b.first);
  });
  std::vector<std::vector<std::pair<Quad, double>>> places;
  for (const auto &grid : bySize) {
    const cv::Point2f centre = quadCentre(grid.first);
    const auto place = std::find_if(places.begin(), places.end(), [&](const auto &members) {
      const std::vector<cv::Point2f> polygon(members.front().first.begin(),
                                             members.front().first.end());
      return cv::pointPolygonTest(polygon, centre, false) >= 0;
    });
    if (place == places.end()) {
      places.push_back({grid});
    } else {
      place->push_back(grid);
    }
  }
  // A place's grid is its largest quad whose ruling is nearly as plain as the plainest one's
  // there: a frame around a grid or a block of text is larger but far less regular. A place
  // ruled far less plainly than the plainest in view holds no complete grid.
  // One more than twice the plainest's size must hold it on its nine-by-nine lattice, as a grid
  // holds its boxes; a page or a frame around a grid does not.
  std::vector<std::pair<Quad, double>> outlines;
  double largest = 0.0;
  for (const auto &members : places) {
    const auto plainest =
        std::max_element(members.begin(), members.end(),
                         [](const auto &a, const auto &b) { return a.second < b.second; });
    if (plainest->second < tuning.otherGridShare * bestScore) continue;
    for (const auto &member : members) {
      if (member.second < tuning.closeScoreShare * plainest->second) continue;
      if (quadArea(member.first) > 2 * quadArea(plainest->first) &&
          !holdsOnLattice(member.first, plainest->first))
        continue;
      outlines.push_back(member);
      largest = std::max(largest, quadArea(member.first));
      break;
    }
  }
  std::optional<Quad> best;
  double chosenScore = 0.0;
  const cv::Point2f middle(static_cast<float>(small.cols) / 2, static_cast<float>(small.rows) / 2);
  double nearest = 0.0;
  for (const auto &[quad, score] : outlines) {
    if (choice == GridChoice::likeliest && quadArea(quad) < tuning.comparableArea * largest)
      continue;
    const double distance = cv::norm(quadCentre(quad) - middle);
    if (!best || distance < nearest) {
      best = quad;
      chosenScore = score;
      nearest = distance;
    }
  }
  // A slightly smaller quad over the same grid that fits its ruling better wins: the larger
  // one has swallowed some print at one corner, so the two share the other three. A part of the
  // grid cut along a line of cells can fit better where the paper bends, but shares fewer; one
  // sharing all four is the inside edge of the same frame, which the box must hold whole.
  if (best) {
    const std::vector<cv::Point2f> outline(best->begin(), best->end());
    const Quad chosen = *best;
    const double near = tuning.sharedCorner * std::sqrt(quadArea(chosen));
    for (const auto &[quad, score] : grids) {
      const cv::Point2f centre = quadCentre(quad);
      int shared = 0;
      for (int i = 0; i < 4; ++i) shared += cv::norm(quad[i] - chosen[i]) <= near;
      if (score > tuning.betterFit * chosenScore &&
          quadArea(quad) >= tuning.sameGridShare * quadArea(chosen) && shared == 3 &&
          cv::pointPolygonTest(outline, centre, false) > 0) {
        best = quad;
        chosenScore = score;
      }
    }
  }
  if (!best) return std::nullopt;
  best = enclosingGrid(small, *best, chosenScore, candidates, tuning);
  best = grownFromBox(small, *best, tuning);
  for (auto &corner : *best) corner *= static_cast<float>(1.0 / scale);
  return best;
}

}  // namespace grivelle::ocr
