// Recognition benchmark. On a folder of photos with .dat files it runs the app's road (locate on
// the whole photo, square crop 1.04 times the box, digits, regions and X on the crop):
//   bench_photo <folder> [--dump <dir>]
// On synthetic renders of square, irregular and X grids, every fifth with a second grid beside,
// then as many pages again whose photo's edge cuts the grid beside, and as many 640 x 480 phone
// photos whose grid stands against an edge with the grid beside it cut off:
//   bench_photo --synthetic <count> [seed] [--dump <dir>]
// --dump writes the rectified grids (and, for synthetic photos, the misread photos) as images.
// The last line is "grids: <n> perfect: <k> cells_right_pct: <p>", with " in_sample: yes" on a
// folder of photos (the compiled weights were fitted on the shared newspaper photos).
// Cross-validated on the same folder, each photo read as the reader reads a crop by the weights
// of its fold, trained without that fold's photos (fold<k>.inc in the weights folder, by default
// the trainer's fine_fold_weights/; "--weights compiled" reads every fold with the compiled
// weights), and the compiled print test (in-sample),
// and with the finder's, rectifier's and cutter's constants chosen on the other four folds'
// photos (one sweep over a coarse grid of each, see tuning_search.h; ties between values are
// broken by the cells wrong on 48 synthetic renders, then by sureness); it also reports the
// shipped constants on the same folds and what the whole set would choose:
//   bench_photo --folds <folder> [--weights <dir>] [--threads <n>]   (3 threads unless told)
// The last line is "folds: 5 grids: <n> perfect: <k> cells_right_pct: <p>
// worst_fold_perfect_pct: <w>", for the constants chosen in the folds.
// On a folder of phone photos of puzzle pages (corners.csv, givens.csv), the crop page's road on
// the photo scaled to at most <size> pixels a side (2048 unless told, as the crop page shows it),
// against the printed givens:
//   bench_photo --phone <folder> [--size <pixels>] [--turns]
// The last line is "phone: <n> located: <l> read_exactly: <k> cells_right_pct: <p>
// locate_median_ms: .. locate_max_ms: .. read_median_ms: .. read_max_ms: .. size: <size>
// in_sample: yes". With --turns it only locates, each photo in all four quarter turns, and prints
// the turns in which the box misses the grid's frame; the last line is "phone_turns: <n>
// turn0: .. turn1: .. turn2: .. turn3: .. all: .. short: <boxes stopping short of the frame>
// locate_median_ms: .. locate_max_ms: ..
// size: <size>".
// Figures read by the compiled weights on the photos they were fitted on (the newspaper and
// phone photos of /work/shared/data) say "in-sample"; the fold modes read each fold unseen.
// The same photos from their true corners, the print test fitted in folds grouped by puzzle and
// each fold read by digit weights that never saw its puzzles (phone_folds.h):
//   bench_photo --phone-folds <folder> [--newspaper <folder>] [--weights <dir>] [--threads <n>]
//                             [--size <pixels>]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>
#include <vector>

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>

#include "digit_network.h"
#include "fold_weights.h"
#include "font_catalog.h"
#include "photo_set.h"
#include "sudoku_ocr.h"
#include "grid_rectifier.h"
#include "phone_bench.h"
#include "phone_folds.h"
#include "photo_road.h"
#include "sudoku_engine.h"
#include "synthetic_grid.h"
#include "tuning_search.h"
#include "x_detector.h"

namespace {

using Cells = std::array<int, 81>;

struct Tally {
  int grids = 0, perfect = 0, cells = 0, right = 0, wrong = 0, missed = 0, located = 0;
  double locateMs = 0, cropMs = 0, worstLocateMs = 0, worstCropMs = 0;

  // Returns the number of cells read wrong.
  int add(const Cells &truth, const RoadResult &road) {
    const Cells read = road.digits.value_or(Cells{});
    int errors = 0;
    for (int c = 0; c < 81; ++c) {
      if (read[c] == truth[c]) {
        ++right;
      } else {
        ++errors;
        (read[c] == 0 ? missed : wrong) += 1;
      }
    }
    ++grids;
    cells += 81;
    perfect += errors == 0;
    located += road.located;
    locateMs += road.locateMs;
    cropMs += road.cropMs;
    worstLocateMs = std::max(worstLocateMs, road.locateMs);
    worstCropMs = std::max(worstCropMs, road.cropMs);
    return errors;
  }

  void print(bool timed = true) const {
    const double n = std::max(1, grids);
    std::printf("located: %d of %d\n", located, grids);
    std::printf(
        "grids without error: %.1f%%, cells right: %.2f%%, wrong digits: %d, missed digits: %d\n",
        100.0 * perfect / n, 100.0 * right / std::max(1, cells), wrong, missed);
    if (!timed) return;
    std::printf("time per photo: locate %.1f ms (worst %.1f), crop calls %.1f ms (worst %.1f)\n",
                locateMs / n, worstLocateMs, cropMs / n, worstCropMs);
  }

  void headline(bool inSample = false) const {
    std::printf("grids: %d perfect: %d cells_right_pct: %.2f%s\n", grids, perfect,
                100.0 * right / std::max(1, cells), inSample ? " in_sample: yes" : "");
  }
};

std::optional<Cells> readTruth(const QString &path) {
  std::ifstream in(path.toStdString());
  std::string skip;
  if (!std::getline(in, skip) || !std::getline(in, skip)) return std::nullopt;
  Cells cells{};
  for (int &c : cells) {
    if (!(in >> c) || c < 0 || c > 9) return std::nullopt;
  }
  return cells;
}

// Median times of locate and of the three crop calls on the photo scaled to 4000 x 3000 pixels.
std::pair<double, double> twelveMegapixelMs(const QImage &photo) {
  const QImage big = photo.scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::vector<double> locate, crop;
  for (int i = 0; i < 7; ++i) {
    const RoadResult road = runPhotoRoad(big);
    locate.push_back(road.locateMs);
    crop.push_back(road.cropMs);
  }
  std::sort(locate.begin(), locate.end());
  std::sort(crop.begin(), crop.end());
  return {locate[locate.size() / 2], crop[crop.size() / 2]};
}

// Whether a located box is the grid's own: its edges within 3% of the grid's side of the grid's
// bounding box.
bool boxOnGrid(const std::array<int, 4> &box, const grivelle::ocr::Quad &corners) {
  const auto truth = boundingBox(corners);
  const double slack = 0.03 * std::max(truth[2] - truth[0], truth[3] - truth[1]);
  for (int i = 0; i < 4; ++i) {
    if (std::abs(box[i] - truth[i]) > slack) return false;
  }
  return true;
}

// Whether a located box takes in a share of the grid cut off by the photo's edge: more than a
// twentieth of the part of it in view.
bool reachesInto(const std::array<int, 4> &box, const grivelle::ocr::Quad &cut, QSize photo) {
  const auto other = boundingBox(cut);
  const QRect shown = QRect(QPoint(other[0], other[1]), QPoint(other[2], other[3]))
                          .intersected(QRect(QPoint(0, 0), photo));
  const QRect taken = QRect(QPoint(box[0], box[1]), QPoint(box[2], box[3])).intersected(shown);
  return !shown.isEmpty() && !taken.isEmpty() &&
         20.0 * taken.width() * taken.height() > 1.0 * shown.width() * shown.height();
}

constexpr const char *edgeNames[4] = {"top", "right", "bottom", "left"};

void dump(const QString &dir, const QString &name, const RoadResult &road) {
  if (dir.isEmpty() || road.crop.isNull()) return;
  // Grey as the engine makes it from the crop's pixels, so the grid is the one read.
  const QImage rgba = road.crop.convertToFormat(QImage::Format_RGBA8888);
  const cv::Mat gray =
      grivelle::ocr::grayFromRgba(rgba.constBits(), rgba.width(), rgba.height(), 4);
  const auto rectified = grivelle::ocr::findAndRectify(gray);
  if (!rectified) return;
  // The grid as its cells are read.
  const cv::Mat grid = grivelle::ocr::cellsToRead(*rectified, grivelle::ocr::Light::evened);
  QImage(grid.data, grid.cols, grid.rows, static_cast<qsizetype>(grid.step),
         QImage::Format_Grayscale8)
      .save(dir + "/" + name + ".png");
}

// A synthetic photo the road got wrong, with the crop it read.
void dumpPhoto(const QString &dir, const QString &name, const QImage &photo,
               const RoadResult &road) {
  if (dir.isEmpty()) return;
  photo.save(dir + "/" + name + "_photo.jpg");
  dump(dir, name, road);
}

// Cells read wrong, as "r<row>c<col> <read> for <truth>".
std::string cellErrors(const Cells &read, const Cells &truth) {
  std::string out;
  for (int c = 0; c < 81; ++c) {
    if (read[c] != truth[c])
      out += " r" + std::to_string(c / 9 + 1) + "c" + std::to_string(c % 9 + 1) + " " +
             std::to_string(read[c]) + " for " + std::to_string(truth[c]);
  }
  return out;
}

int photoMode(const QString &folder, const QString &dumpDir) {
  std::printf(
      "in-sample on the shared newspaper photos: the compiled weights were fitted on them (held "
      "out: --folds)\n");
  QDir dir(folder);
  QStringList names = dir.entryList({"*.jpg", "*.jpeg", "*.png", "*.JPG"}, QDir::Files, QDir::Name);
  Tally tally;
  int squareRegions = 0, saidX = 0;
  for (const QString &name : names) {
    const QString base = QFileInfo(name).completeBaseName();
    const auto truth = readTruth(dir.filePath(base + ".dat"));
    if (!truth) continue;
    QImageReader reader(dir.filePath(name));
    // The .dat files describe the pixels as stored, whatever orientation tag the file carries.
    reader.setAutoTransform(false);
    const QImage photo = reader.read();
    if (photo.isNull()) continue;
    const RoadResult road = runPhotoRoad(photo);
    const int errors = tally.add(*truth, road);
    squareRegions += road.regions == boxRegions();
    if (road.located && road.regions != boxRegions()) {
      std::fprintf(stderr, "%s: regions %s\n", qPrintable(name),
                   road.regions ? "not the box map" : "not found");
    }
    saidX += road.isX;
    if (road.isX) std::fprintf(stderr, "%s: X claimed\n", qPrintable(name));
    if (errors > 0)
      std::fprintf(stderr, "%s: %d cells wrong%s%s\n", qPrintable(name), errors,
                   road.located ? ":" : " (not located)",
                   cellErrors(road.digits.value_or(Cells{}), *truth).c_str());
    dump(dumpDir, base, road);
  }
  tally.print();
  if (!names.isEmpty()) {
    const auto [locate, crop] = twelveMegapixelMs(QImage(dir.filePath(names.front())));
    std::printf("12-megapixel photo (median of 7): locate %.1f ms, crop calls %.1f ms\n", locate,
                crop);
  }
  std::printf("regions read as the box map: %d of %d, X claimed: %d\n", squareRegions, tally.grids,
              saidX);
  tally.headline(true);
  return 0;
}

int syntheticMode(int count, unsigned seed, const QString &dumpDir) {
  const QStringList fonts = digitFontFamilies();
  std::mt19937 rng(seed);
  Tally tally;
  int irregular = 0, irregularRight = 0, square = 0, squareRight = 0, xRight = 0;
  int pairs = 0, meantLocated = 0, otherRead = 0, otherCellsRight = 0, pairRegionsRight = 0,
      pairXRight = 0;
  for (int i = 0; i < count; ++i) {
    SyntheticStyle style;
    style.irregular = i % 4 == 1 || i % 4 == 3;
    style.x = i % 4 >= 2;
    style.secondGrid = i % 5 == 4;
    const SyntheticGrid grid = renderSyntheticGrid(rng, fonts, style);
    const RoadResult road = runPhotoRoad(grid.photo);
    tally.add(grid.digits, road);
    if (grid.otherDigits) {
      ++pairs;
      const bool meant = road.located && boxOnGrid(road.box, grid.corners);
      meantLocated += meant;
      // The box moved onto the other grid reads that one.
      RoadResult moved;
      readCrop(grid.photo, boundingBox(grid.otherCorners), moved);
      otherRead += moved.digits == grid.otherDigits;
      for (int c = 0; c < 81; ++c)
        otherCellsRight += (moved.digits ? (*moved.digits)[c] : 0) == (*grid.otherDigits)[c];
      if (!meant || moved.digits != grid.otherDigits)
        std::fprintf(stderr, "synthetic%d: two grids, meant grid %s, other grid %s\n", i,
                     meant ? "located" : "missed",
                     moved.digits == grid.otherDigits ? "read" : "misread");
    }
    const bool regionsRight = road.regions == grid.regions;
    if (!dumpDir.isEmpty() && (!regionsRight || road.isX != grid.isX ||
                               road.digits != std::optional<Cells>(grid.digits))) {
      const QString name = QString("synthetic%1").arg(i);
      dumpPhoto(dumpDir, name, grid.photo, road);
      std::fprintf(stderr, "%s: regions %s, X %d of %d\n", qPrintable(name),
                   regionsRight ? "right" : "wrong", road.isX, grid.isX);
    }
    if (grid.otherDigits) {
      pairRegionsRight += regionsRight;
      pairXRight += road.isX == grid.isX;
      continue;
    }
    (style.irregular ? irregular : square) += 1;
    (style.irregular ? irregularRight : squareRight) += regionsRight;
    xRight += road.isX == grid.isX;
  }
  tally.print();
  std::printf(
      "one grid in view: regions exact: irregular %.1f%% (%d of %d), square %.1f%% (%d of %d); X "
      "right: %.1f%% (%d "
      "of %d)\n",
      100.0 * irregularRight / std::max(1, irregular), irregularRight, irregular,
      100.0 * squareRight / std::max(1, square), squareRight, square,
      100.0 * xRight / std::max(1, count - pairs), xRight, count - pairs);
  std::printf(
      "two grids in view: meant grid located %d of %d; box on the other reads it without error %d "
      "of %d, cells right %.2f%%; meant grid's regions right %d, X right %d\n",
      meantLocated, pairs, otherRead, pairs, 100.0 * otherCellsRight / std::max(1, 81 * pairs),
      pairRegionsRight, pairXRight);
  // As many pages again as had two grids, now with the photo's edge cutting the grid beside.
  std::mt19937 cutRng(seed + 7919);
  Tally cutTally;
  int cutPages = 0, cutLocated = 0, cutRead = 0;
  for (int i = 0; i < count / 5; ++i) {
    SyntheticStyle style;
    style.irregular = i % 4 == 1 || i % 4 == 3;
    style.x = i % 4 >= 2;
    style.secondGrid = style.secondGridCut = true;
    const SyntheticGrid grid = renderSyntheticGrid(cutRng, fonts, style);
    const RoadResult road = runPhotoRoad(grid.photo);
    const int errors = cutTally.add(grid.digits, road);
    const bool meant = road.located && boxOnGrid(road.box, grid.corners);
    ++cutPages;
    cutLocated += meant;
    cutRead += errors == 0;
    if (!meant || errors > 0) {
      std::fprintf(stderr, "cut%d: other grid cut off, meant grid %s, %d cells wrong\n", i,
                   meant ? "located" : "missed", errors);
      dumpPhoto(dumpDir, QString("cut%1").arg(i), grid.photo, road);
    }
  }
  std::printf(
      "two grids, the other cut off by the photo's edge: meant grid located %d of %d, read "
      "without error %d of %d, cells right %.2f%%\n",
      cutLocated, cutPages, cutRead, cutPages,
      100.0 * cutTally.right / std::max(1, cutTally.cells));
  // As many pages again, 640 x 480 phone photos whose grid meant stands against each edge in
  // turn, the grid beside it cut off by another edge.
  std::mt19937 edgeRng(seed + 104729);
  Tally edgeTally;
  int edgePages = 0, edgeLocated = 0, edgeRead = 0, edgeJoined = 0;
  for (int i = 0; i < count / 5; ++i) {
    SyntheticStyle style;
    const int kind = (i / 4) % 4;
    style.irregular = kind % 2 == 1;
    style.x = kind >= 2;
    const SyntheticGrid grid =
        renderGridAtEdge(edgeRng, fonts, style, static_cast<PhotoEdge>(i % 4));
    const RoadResult road = runPhotoRoad(grid.photo);
    const int errors = edgeTally.add(grid.digits, road);
    const bool meant = road.located && boxOnGrid(road.box, grid.corners);
    const bool joined = road.located && reachesInto(road.box, grid.otherCorners, grid.photo.size());
    ++edgePages;
    edgeLocated += meant;
    edgeRead += errors == 0;
    edgeJoined += joined;
    if (!meant || errors > 0 || joined) {
      const auto truth = boundingBox(grid.corners);
      const std::string wrongCells = errors > 0 && errors < 10
                                         ? cellErrors(road.digits.value_or(Cells{}), grid.digits)
                                         : std::string();
      std::fprintf(stderr,
                   "edge%d: grid against the %s edge at %d %d %d %d, meant grid %s%s (box %d %d %d "
                   "%d), %d cells wrong%s%s\n",
                   i, edgeNames[i % 4], truth[0], truth[1], truth[2], truth[3],
                   meant ? "located" : "missed", joined ? ", the cut grid taken or joined" : "",
                   road.box[0], road.box[1], road.box[2], road.box[3], errors,
                   wrongCells.empty() ? "" : ":", wrongCells.c_str());
      dumpPhoto(dumpDir, QString("edge%1").arg(i), grid.photo, road);
    }
  }
  std::printf(
      "grid against the photo's edge, the other cut off (640 x 480): meant grid located %d of %d, "
      "read without error %d of %d, cut grid taken or joined %d, cells right %.2f%%\n",
      edgeLocated, edgePages, edgeRead, edgePages, edgeJoined,
      100.0 * edgeTally.right / std::max(1, edgeTally.cells));
  tally.headline();
  return 0;
}

int foldMode(const QString &folder, const QString &weightsDir, int threads) {
  namespace ocr = grivelle::ocr;
  constexpr int kFolds = 5;
  // Renders of a seed of their own, apart from the synthetic mode's pages.
  constexpr int kChoiceRenders = 48;
  constexpr unsigned kChoiceRenderSeed = 11;
  const auto start = std::chrono::steady_clock::now();
  const auto all = loadPhotoSet(folder, GRIVELLE_PHOTO_FOLDS);
  std::vector<LoadedModel> loaded(kFolds);
  // The fold models, the compiled one for the whole-set choice, and the weights trained on
  // renders alone, which judge how cleanly cells are cut from photos none of them saw.
  constexpr int kWhole = kFolds, kJudge = kFolds + 1;
  std::vector<ocr::DigitModel> models(kFolds + 2, ocr::compiledFineDigitModel());
  const auto judge = readWeights(GRIVELLE_RENDER_WEIGHTS);
  if (!judge) {
    std::fprintf(stderr, "no render-only weights in %s\n", GRIVELLE_RENDER_WEIGHTS);
    return 1;
  }
  models[kJudge] = {judge->weights.data(), judge->floor};
  if (weightsDir != "compiled" && !readFoldWeights(weightsDir, kFolds, loaded, models)) return 1;
  std::vector<PhotoCase> photos;
  std::vector<QImage> images;
  std::vector<Cells> truths;
  for (const PhotoCase &photo : all) {
    if (photo.fold < 0 || photo.fold >= kFolds) {
      std::fprintf(stderr, "%s: in no fold\n", qPrintable(photo.name));
      continue;
    }
    photos.push_back(photo);
    images.push_back(loadStoredPixels(photo.path));
    truths.push_back(photo.digits);
  }
  // Synthetic renders join every choice as a tie-break below the photos' own errors, so a value
  // the photos cannot tell apart is not pushed to the edge of its range by sureness alone.
  std::vector<int> renders;
  const QStringList fonts = digitFontFamilies();
  std::mt19937 rng(kChoiceRenderSeed);
  for (int i = 0; i < kChoiceRenders; ++i) {
    SyntheticStyle style;
    style.irregular = i % 4 == 1 || i % 4 == 3;
    style.x = i % 4 >= 2;
    const SyntheticGrid grid = renderSyntheticGrid(rng, fonts, style);
    renders.push_back(static_cast<int>(images.size()));
    images.push_back(grid.photo);
    truths.push_back(grid.digits);
  }
  // Every model's digits pass the compiled print test, fitted on all the photos (in-sample).
  TuningBench bench(std::move(images), std::move(truths), models,
                    std::vector<ocr::PrintTest>(models.size(), ocr::compiledPrintTest()),
                    readingKnobs(), threads);
  auto inFold = [&](int k, bool held) {
    std::vector<int> out;
    for (int p = 0; p < static_cast<int>(photos.size()); ++p) {
      if ((photos[p].fold == k) == held) out.push_back(p);
    }
    return out;
  };
  // Each fold's photos read by its weights, under the shipped constants and under constants
  // chosen on the other four folds (read by the same weights, which never saw this fold).
  const ocr::ReadingTuning shipped;
  int shippedPerfect = 0, shippedRight = 0;
  std::vector<Tally> folds(kFolds);
  Tally pooled;
  for (int k = 0; k < kFolds; ++k) {
    const std::vector<int> held = inFold(k, true);
    const ocr::ReadingTuning chosen = bench.choose(inFold(k, false), k, kJudge, renders);
    std::printf("fold %d chose: %s\n", k, bench.changes(chosen).c_str());
    const auto shippedReadings = bench.read(shipped, held);
    const auto readings = bench.read(chosen, held);
    for (std::size_t i = 0; i < held.size(); ++i) {
      const PhotoCase &photo = photos[held[i]];
      const Cells &before = shippedReadings[i]->digits[k];
      const int shippedWrong = 81 - static_cast<int>(std::inner_product(
                                        before.begin(), before.end(), photo.digits.begin(), 0,
                                        std::plus<>(), std::equal_to<>()));
      shippedPerfect += shippedWrong == 0;
      shippedRight += 81 - shippedWrong;
      RoadResult road;
      road.located = readings[i]->located;
      if (road.located) road.digits = readings[i]->digits[k];
      const int errors = folds[k].add(photo.digits, road);
      pooled.add(photo.digits, road);
      if (errors > 0)
        std::fprintf(stderr, "%s (fold %d): %d cells wrong%s%s\n", qPrintable(photo.name), k,
                     errors, road.located ? ":" : " (not located)",
                     cellErrors(road.digits.value_or(Cells{}), photo.digits).c_str());
    }
  }
  const ocr::ReadingTuning whole = bench.choose(inFold(-1, false), kWhole, kJudge, renders);
  double worst = 100.0;
  for (int k = 0; k < kFolds; ++k) {
    const Tally &t = folds[k];
    const double perfectPct = 100.0 * t.perfect / std::max(1, t.grids);
    worst = std::min(worst, perfectPct);
    std::printf("fold %d: grids %d, without error %d (%.1f%%), cells right %.2f%%, floor %.2f\n", k,
                t.grids, t.perfect, perfectPct, 100.0 * t.right / std::max(1, t.cells),
                static_cast<double>(models[k].minConfidence));
  }
  std::printf("whole set chose: %s\n", bench.changes(whole).c_str());
  std::printf("tunings read: %d in %.0f s\n", bench.tuningsRead(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::printf(
      "shipped constants (in-sample: set on these photos): grids %d, without error %d, cells "
      "right %.2f%%\n",
      pooled.grids, shippedPerfect, 100.0 * shippedRight / std::max(1, 81 * pooled.grids));
  std::printf("constants chosen in the folds: ");
  pooled.print(false);
  std::printf(
      "folds: %d grids: %d perfect: %d cells_right_pct: %.2f worst_fold_perfect_pct: %.1f\n",
      kFolds, pooled.grids, pooled.perfect, 100.0 * pooled.right / std::max(1, pooled.cells),
      worst);
  return 0;
}

int run(const QStringList &args) {
  const int at = static_cast<int>(args.indexOf("--dump"));
  const QString dumpDir = at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
  if (args.size() >= 2 && args[0] == "--synthetic") {
    const bool seeded = args.size() > 2 && args[2] != "--dump";
    return syntheticMode(args[1].toInt(), seeded ? args[2].toUInt() : 1u, dumpDir);
  }
  if (!args.isEmpty() && args[0] == "--phone-folds") return phoneFoldMode(args.mid(1));
  if (args.size() >= 2 && args[0] == "--folds") {
    const int w = static_cast<int>(args.indexOf("--weights"));
    const int t = static_cast<int>(args.indexOf("--threads"));
    return foldMode(args[1],
                    w >= 0 && w + 1 < args.size() ? args[w + 1] : QString(GRIVELLE_FINE_FOLD_WEIGHTS),
                    t >= 0 && t + 1 < args.size() ? std::max(1, args[t + 1].toInt()) : 3);
  }
  if (args.size() >= 2 && args[0] == "--phone") {
    const int s = static_cast<int>(args.indexOf("--size"));
    const int side = s >= 0 && s + 1 < args.size() ? args[s + 1].toInt() : 2048;
    if (side < 64) {
      std::fprintf(stderr, "--size wants the longer side in pixels, at least 64\n");
      return 2;
    }
    return args.contains("--turns") ? phoneTurnsMode(args[1], side) : phoneMode(args[1], side);
  }
  if (args.isEmpty()) {
    std::fprintf(
        stderr,
        "usage: bench_photo <folder> [--dump <dir>] | --synthetic <count> [seed] [--dump <dir>] | "
        "--folds <folder> [--weights <dir>] [--threads <n>] | --phone <folder> [--size <pixels>] [--turns] | "
        "--phone-folds <folder> [--newspaper <folder>] [--weights <dir>] [--threads <n>] "
        "[--size <pixels>] [--hands]\n");
    return 2;
  }
  return photoMode(args[0], dumpDir);
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    return run(app.arguments().mid(1));
  } catch (const MissingFontError &e) {
    std::fprintf(stderr, "bench_photo: %s\n", e.what());
    return 1;
  }
}
