/*
 * Measures how well a puzzle grid is located and read on a folder of phone photos, against corners
 * and givens known beforehand. One mode runs locating, cropping and reading on each photo and
 * sorts the cell errors by kind; the other repeats only the locating on four quarter turns. Both
 * bring the true corners to the scale of the shrunk photo before comparing boxes, and both leave
 * undecodable photos out of their figures. Misses go to stderr, while totals go to stdout and end
 * in one line of key and value pairs.
 */
#include "phone_bench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <QImageReader>
#include <QTransform>
#include <opencv2/imgproc.hpp>

#include "grid_finder.h"
#include "phone_photo_set.h"
#include "photo_road.h"

namespace {

// A located box is the grid's own when it covers this share of their union with the grid's.
constexpr double kOnGridIou = 0.85;
// A located box lies on the grid's frame when each edge is within this share of the grid's side.
constexpr double kOnFrameShare = 0.03;

// The photo as the crop page shows and locates it: upright, at most `side` pixels a side;
// `scale` is its size against the photo's, in which the corners are given.
QImage pageCopy(const QString &path, int side, double &scale) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return scaledToSide(reader.read(), side, scale);
}

// Boxes are left, top, right, bottom, and the result is the shared area over the area either one
// covers. A 100 by 100 box shifted sideways by 10 shares 9000 of 11000 pixels with its original,
// 0.82, which already fails kOnGridIou. Boxes that only touch or lie apart give 0.
double boxIou(const std::array<int, 4> &a, const std::array<double, 4> &b) {
  const double w = std::min<double>(a[2], b[2]) - std::max<double>(a[0], b[0]);
  const double h = std::min<double>(a[3], b[3]) - std::max<double>(a[1], b[1]);
  if (w <= 0 || h <= 0) return 0;
  const double both = w * h;
  const double areaA = double(a[2] - a[0]) * (a[3] - a[1]);
  const double areaB = (b[2] - b[0]) * (b[3] - b[1]);
  return both / (areaA + areaB - both);
}

// The grid's bounding box from its true corners, in pixels of the photo scaled by `scale`.
std::array<double, 4> cornersBox(const PhonePhotoCase &photo, double scale) {
  std::array<double, 4> box{photo.corners[0].x(), photo.corners[0].y(), photo.corners[0].x(),
                            photo.corners[0].y()};
  for (const QPointF &p : photo.corners) {
    box[0] = std::min(box[0], p.x());
    box[1] = std::min(box[1], p.y());
    box[2] = std::max(box[2], p.x());
    box[3] = std::max(box[3], p.y());
  }
  for (double &v : box) v *= scale;
  return box;
}

// The box whose 1.04 square is the crop page's default box when nothing is located: a square
// 0.82 times the picture's shorter side around its centre.
std::array<int, 4> defaultBox(const QImage &rgba) {
  // A 1000 by 800 picture gives a side of 656 and, divided by 1.04, a box of 631 around (500,
  // 400): {185, 85, 816, 716}. The far edges are counted from the near ones, so an odd size is
  // kept exactly instead of losing a pixel to the halving.
  const double side = 0.82 * std::min(rgba.width(), rgba.height());
  const int s = static_cast<int>(std::lround(side / 1.04));
  const int cx = rgba.width() / 2, cy = rgba.height() / 2;
  return {cx - s / 2, cy - s / 2, cx - s / 2 + s, cy - s / 2 + s};
}

// The grid the reading finds again in the crop, as the rectifier finds it (on the crop shrunk to
// at most 1400 pixels a side), in pixels of the photo; `box` is the box the crop was cut around.
std::optional<std::array<int, 4>> foundInCrop(const RoadResult &road,
                                              const std::array<int, 4> &box) {
  namespace ocr = grivelle::ocr;
  if (road.crop.isNull()) return std::nullopt;
  // Works out again where the crop's top left corner lay in the photo. A box {100, 200, 500, 580}
  // has a longer side of 400, so the square is 416 wide and starts at (92, 182); a start beyond
  // the photo's edge is held at 0. This has to agree with how the crop was cut, or the grid found
  // in it lands shifted.
  const double side = 1.04 * std::max(box[2] - box[0], box[3] - box[1]);
  const double left = std::max(0L, std::lround((box[0] + box[2]) / 2.0 - side / 2));
  const double top = std::max(0L, std::lround((box[1] + box[3]) / 2.0 - side / 2));
  const QImage rgba = road.crop.convertToFormat(QImage::Format_RGBA8888);
  cv::Mat gray = ocr::grayFromRgba(rgba.constBits(), rgba.width(), rgba.height(), 4);
  // Small crops are not enlarged. A crop of 2000 pixels is shrunk by 0.7, so a corner found at 700
  // goes back to 1000 in the crop before the crop's origin is added.
  const double shrink = std::min(1.0, 1400.0 / std::max(gray.cols, gray.rows));
  if (shrink < 1.0) cv::resize(gray, gray, cv::Size(), shrink, shrink, cv::INTER_AREA);
  auto quad = ocr::findGridQuad(gray, ocr::GridChoice::nearestCentre);
  if (!quad) return std::nullopt;
  for (cv::Point2f &p : *quad) p = p / shrink + cv::Point2f(float(left), float(top));
  return boundingBox(*quad);
}

// Takes its values by copy, so sorting leaves the caller's list in its order. An even count gives
// the mean of the middle two, and an empty list gives 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double largest(const std::vector<double> &values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace

int phoneMode(const QString &folder, int side) {
  const auto photos = loadPhonePhotoSet(folder);
  if (photos.empty()) {
    std::fprintf(stderr, "no photos listed in %s/corners.csv\n", qPrintable(folder));
    return 2;
  }
  int located = 0, refound = 0, wrongBox = 0, exact = 0, cells = 0, right = 0, missed = 0,
      wrong = 0, extra = 0;
  double iouSum = 0;
  std::vector<double> locateMs, readMs;
  for (const PhonePhotoCase &photo : photos) {
    double scale = 1.0;
    const QImage rgba = pageCopy(photo.path, side, scale);
    const std::array<double, 4> truth = cornersBox(photo, scale);
    if (rgba.isNull()) {
      std::fprintf(stderr, "%s: does not decode\n", qPrintable(photo.name));
      continue;
    }
    // After this the photo has been read if a grid was located. Otherwise the default box is cut
    // and read below, so that a failed locating still shows what the reading makes of the page.
    RoadResult road = runPhotoRoad(rgba);
    locateMs.push_back(road.locateMs);
    // A photo with nothing located enters the mean IoU as 0 rather than being left out of it.
    const double iou = road.located ? boxIou(road.box, truth) : 0.0;
    iouSum += iou;
    const std::array<int, 4> cutAround = road.located ? road.box : defaultBox(rgba);
    if (!road.located) readCrop(rgba, cutAround, road);
    readMs.push_back(road.cropMs);
    const bool onGrid = iou >= kOnGridIou;
    located += onGrid;
    const auto again = foundInCrop(road, cutAround);
    const bool foundAgain = again && boxIou(*again, truth) >= kOnGridIou;
    refound += foundAgain;
    // Counts only boxes that were located but fit badly, so good boxes, wrong boxes and photos
    // with nothing located add up to the number of photos. The summary gets the last of the three
    // by subtraction.
    wrongBox += road.located && !onGrid;

    // No reading at all stands as 81 empty cells, so every given of that photo counts as missed
    // and its truly empty cells count as right.
    const std::array<int, 81> read = road.digits.value_or(std::array<int, 81>{});
    int photoMissed = 0, photoWrong = 0, photoExtra = 0;
    for (int c = 0; c < 81; ++c) {
      const int given = photo.givens[c];
      // A differing cell falls into exactly one kind: a digit read where nothing is printed is
      // extra, a printed digit read as empty is missed, and one digit read as another is wrong.
      if (read[c] == given) continue;
      if (given == 0)
        ++photoExtra;
      else if (read[c] == 0)
        ++photoMissed;
      else
        ++photoWrong;
    }
    const int errors = photoMissed + photoWrong + photoExtra;
    exact += errors == 0;
    cells += 81;
    right += 81 - errors;
    missed += photoMissed;
    wrong += photoWrong;
    extra += photoExtra;
    if (!onGrid || errors > 0) {
      std::fprintf(stderr,
                   "%s: %s iou %.3f box %d %d %d %d, missed %d wrong %d extra %d, locate %.0f ms\n",
                   qPrintable(photo.name),
                   !road.located ? "not located"
                   : onGrid      ? "located"
                                 : "wrong box",
                   iou, road.box[0], road.box[1], road.box[2], road.box[3], photoMissed, photoWrong,
                   photoExtra, road.locateMs);
    }
  }
  // One time is stored per decoded photo, so this is the count the shares are taken of. The max(1,
  // ...) in the divisions below covers a folder in which no photo decodes.
  const int n = static_cast<int>(locateMs.size());
  std::printf("photos: %d, scaled to at most %d pixels a side\n", n, side);
  std::printf(
      "in-sample: the compiled weights and print test were fitted on the shared phone photos "
      "(held out: --phone-folds)\n");
  std::printf(
      "located: %d of %d (box IoU >= %.2f), wrong box: %d, nothing located: %d, "
      "mean IoU: %.3f\n",
      located, n, kOnGridIou, wrongBox, n - located - wrongBox, iouSum / std::max(1, n));
  std::printf("grid found again in the crop (box IoU >= %.2f): %d of %d\n", kOnGridIou, refound, n);
  std::printf(
      "read exactly (in-sample): %d of %d, cells right: %.2f%%, missed: %d, wrong: %d, extra: "
      "%d\n",
      exact, n, 100.0 * right / std::max(1, cells), missed, wrong, extra);
  std::printf("locate: median %.1f ms, max %.1f ms; read: median %.1f ms, max %.1f ms\n",
              median(locateMs), largest(locateMs), median(readMs), largest(readMs));
  std::printf(
      "phone: %d located: %d read_exactly: %d cells_right_pct: %.2f locate_median_ms: %.1f "
      "locate_max_ms: %.1f read_median_ms: %.1f read_max_ms: %.1f size: %d in_sample: yes\n",
      n, located, exact, 100.0 * right / std::max(1, cells), median(locateMs), largest(locateMs),
      median(readMs), largest(readMs), side);
  return 0;
}

int phoneTurnsMode(const QString &folder, int side) {
  const auto photos = loadPhonePhotoSet(folder);
  if (photos.empty()) {
    std::fprintf(stderr, "no photos listed in %s/corners.csv\n", qPrintable(folder));
    return 2;
  }
  std::array<int, 4> located{};
  std::vector<double> locateMs;
  int n = 0, stopsShort = 0;
  double lowest = 1.0;
  for (const PhonePhotoCase &photo : photos) {
    double scale = 1.0;
    const QImage upright = pageCopy(photo.path, side, scale);
    if (upright.isNull()) {
      std::fprintf(stderr, "%s: does not decode\n", qPrintable(photo.name));
      continue;
    }
    ++n;
    for (int turns = 0; turns < 4; ++turns) {
      const QTransform turn = QTransform().rotate(90.0 * turns);
      // A bare rotation turns about the origin and would send points to negative coordinates. The
      // true matrix adds the shift that transformed() applies to the picture: for 1000 by 800
      // pixels turned once, (100, 200) maps to (600, 100).
      const QTransform onImage = QImage::trueMatrix(turn, upright.width(), upright.height());
      const QImage rgba = upright.transformed(turn).convertToFormat(QImage::Format_RGBA8888);
      // Starts inside out, so the first corner sets all four edges. The corners are scaled before
      // they are turned, because the matrix belongs to the already shrunk picture.
      std::array<double, 4> truth{1e9, 1e9, -1e9, -1e9};
      for (const QPointF &corner : photo.corners) {
        const QPointF p = onImage.map(corner * scale);
        truth = {std::min(truth[0], p.x()), std::min(truth[1], p.y()), std::max(truth[2], p.x()),
                 std::max(truth[3], p.y())};
      }
      const RoadResult road = locateOnly(rgba);
      locateMs.push_back(road.locateMs);
      const double iou = road.located ? boxIou(road.box, truth) : 0.0;
      // A grid 1000 pixels on its longer side allows each edge to be 30 pixels off.
      const double slack = kOnFrameShare * std::max(truth[2] - truth[0], truth[3] - truth[1]);
      double worstEdge = 0;
      for (int i = 0; i < 4; ++i) worstEdge = std::max(worstEdge, std::abs(road.box[i] - truth[i]));
      // The overlap alone would let a cut edge pass: a box that leaves 100 of 1000 pixels off one
      // side still has an IoU of 0.9, but its worst edge is 100 pixels off against a slack of 30.
      // The edges of a box count only when something was located.
      const bool onFrame = road.located && iou >= kOnGridIou && worstEdge <= slack;
      located[turns] += onFrame;
      // A box stops short when an edge lies inside the grid's frame by more than the slack.
      stopsShort +=
          road.located && (road.box[0] > truth[0] + slack || road.box[1] > truth[1] + slack ||
                           road.box[2] < truth[2] - slack || road.box[3] < truth[3] - slack);
      // Turns without a box do not pull this down, so it stays at 1.0 when nothing is located in
      // any turn.
      if (road.located) lowest = std::min(lowest, iou);
      if (!onFrame && !road.located) {
        std::fprintf(stderr, "%s turned %d: not located\n", qPrintable(photo.name), turns);
      } else if (!onFrame) {
        std::fprintf(stderr,
                     "%s turned %d: off the frame, iou %.3f box %d %d %d %d truth %.0f %.0f %.0f "
                     "%.0f, worst edge %.1f%% of the side\n",
                     qPrintable(photo.name), turns, iou, road.box[0], road.box[1], road.box[2],
                     road.box[3], truth[0], truth[1], truth[2], truth[3],
                     100.0 * worstEdge / std::max(truth[2] - truth[0], truth[3] - truth[1]));
      }
    }
  }
  std::printf("photos: %d, scaled to at most %d pixels a side, each in 4 quarter turns\n", n, side);
  std::printf(
      "located on the frame (box IoU >= %.2f, edges within %.0f%% of the side): %d %d %d %d\n",
      kOnGridIou, 100 * kOnFrameShare, located[0], located[1], located[2], located[3]);
  std::printf("lowest IoU of a located box: %.3f, boxes stopping short of the frame: %d\n", lowest,
              stopsShort);
  // The photo count is of decoded photos, so a full score for "all" is four times that number, and
  // the times are taken over the same four turns per photo.
  std::printf(
      "phone_turns: %d turn0: %d turn1: %d turn2: %d turn3: %d all: %d short: %d "
      "locate_median_ms: %.1f locate_max_ms: %.1f size: %d\n",
      n, located[0], located[1], located[2], located[3],
      located[0] + located[1] + located[2] + located[3], stopsShort, median(locateMs),
      largest(locateMs), side);
  return 0;
}
