/*
 * Measures by cross-validation how well phone photos of puzzles are read when the grid's corners
 * are known, so that locating plays no part. Each photo is first read once under the compiled
 * weights and once under each fold's weights, and the marks are kept. For each fold a print test
 * is then fitted on examples from the other folds, and the kept marks of the left-out photos are
 * judged with it. Figures from the compiled weights are printed beside these as in-sample.
 * Optional newspaper photos and drawn handwriting add to the fitting and get figures of their own.
 */
#include "phone_folds.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

#include <QDir>
#include <QImage>

#include "fold_weights.h"
#include "hand_marks.h"
#include "phone_photo_set.h"
#include "photo_road.h"
#include "photo_set.h"
#include "print_trainer.h"
#include "region_detector.h"
#include "sudoku_ocr.h"
#include "work_queue.h"
#include "x_detector.h"

namespace ocr = grivelle::ocr;

namespace {

constexpr int kFolds = 5;

// What is kept of one photo so that the later tallies, fits and floor trials can work from marks
// without running the network on it again.
struct PhoneReading {
  ocr::GridMarks marks;                         // under the compiled weights
  std::array<ocr::GridMarks, kFolds> foldMarks;  // under each fold's weights
  bool irregular = false, isX = false;
  double readMs = 0, cropMs = 0;
  std::optional<std::array<int, 81>> cropDigits;  // through the crop page's calls
};

// Gives the argument after the first occurrence of the name, or the fallback when the name is
// absent or stands last.
QString optionAfter(const QStringList &args, const QString &name, const QString &otherwise) {
  const int at = static_cast<int>(args.indexOf(name));
  return at >= 0 && at + 1 < args.size() ? args[at + 1] : otherwise;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

PhoneReading readPhoto(const PhonePhotoCase &photo, int side,
                       const std::vector<ocr::DigitModel> &models, const QString &dumpDir) {
  PhoneReading out;
  const cv::Mat grid = rectifiedFromCorners(photo, side);
  if (!dumpDir.isEmpty()) {
    // The grid as rectified, and its cells as the reader sees them.
    const cv::Mat cells = ocr::cellsToRead(grid, ocr::Light::evened);
    // QImage only wraps the matrix's memory here, so the matrix must live until save() returns.
    // The row step is passed because it need not equal the width.
    QImage(grid.data, grid.cols, grid.rows, static_cast<int>(grid.step), QImage::Format_Grayscale8)
        .save(QDir(dumpDir).filePath(photo.name + ".png"));
    QImage(cells.data, cells.cols, cells.rows, static_cast<int>(cells.step),
           QImage::Format_Grayscale8)
        .save(QDir(dumpDir).filePath(photo.name + "_read.png"));
  }
  // Only the reading under the compiled weights is timed; the fold readings below would multiply
  // the figure.
  const auto start = std::chrono::steady_clock::now();
  out.marks = ocr::readMarks(grid);
  out.readMs = msSince(start);
  for (int k = 0; k < kFolds; ++k) out.foldMarks[k] = ocr::readMarks(grid, models[k]);
  const auto regions = ocr::regionsFromBorders(ocr::measureBorders(grid));
  if (regions) {
    // Compares each cell's region with its ordinary 3 by 3 box, numbered row by row: cell 60 gives
    // 60 / 27 = 2 and (60 % 9) / 3 = 2, so box 2 * 3 + 2 = 8. One differing cell marks the photo
    // as irregular.
    for (int c = 0; c < 81; ++c) out.irregular |= (*regions)[c] != (c / 27) * 3 + (c % 9) / 3;
  }
  out.isX = ocr::marksBothDiagonals(ocr::measureDiagonals(grid));
  // The crop page's calls on the square around the true box, for their time.
  double scale = 1.0;
  // The true corners are taken at the scale this copy came out with, since the box must be in the
  // copy's pixels. No locating has run, so the digits show the cropping and reading alone.
  const QImage page = scaledToSide(loadStoredPixels(photo.path), side, scale);
  RoadResult road;
  readCrop(page, boundingBox(cornersAt(photo, scale)), road);
  out.cropMs = road.cropMs;
  out.cropDigits = road.digits;
  return out;
}

// Running totals over photos for one way of reading. Every cell is either right or in exactly one
// error counter, so the five error counters and right add up to cells.
struct PhoneTally {
  int photos = 0, exact = 0, cells = 0, right = 0, onHand = 0, onCandidates = 0, onEmpty = 0,
      missed = 0, wrong = 0;

  // Adds one photo and returns its number of wrong cells, which lets a caller report the photo
  // when that is above 0. A photo is exact only with all 81 cells right, empty ones included.
  int add(const PhonePhotoCase &photo, const ocr::CellValues &read) {
    int errors = 0;
    for (int c = 0; c < 81; ++c) {
      const int truth = photo.givens[c];
      ++cells;
      if (read[c] == truth) {
        ++right;
        continue;
      }
      ++errors;
      // A digit read where none is printed is split by what the cell holds: a positive entry is
      // handwriting, a negative one candidate marks, and 0 an empty cell.
      if (truth == 0) {
        (photo.cells[c] > 0 ? onHand : photo.cells[c] < 0 ? onCandidates : onEmpty) += 1;
      } else {
        (read[c] == 0 ? missed : wrong) += 1;
      }
    }
    ++photos;
    exact += errors == 0;
    return errors;
  }

  double rightPct() const { return 100.0 * right / std::max(1, cells); }

  void print(const char *what) const {
    std::printf(
        "%s: read exactly %d of %d, cells right %.2f%%, extra %d (on handwriting %d, on "
        "candidate marks %d, on empty cells %d), missed %d, wrong %d\n",
        what, exact, photos, rightPct(), onHand + onCandidates + onEmpty, onHand, onCandidates,
        onEmpty, missed, wrong);
  }
};

// The cells read wrong, each with the network's guess and sureness and the print likelihood.
std::string cellErrors(const PhonePhotoCase &photo, const ocr::CellValues &read,
                       const ocr::GridMarks &marks, const ocr::PrintTest &test) {
  // Each error adds a piece with a leading space, such as " r2c2 print 7->0 (7 at 0.98, print
  // 0.31)" for cell 10: the truth, what was read, then the network's guess and the print
  // likelihood. This shows whether the network or the print test lost the digit. The test passed
  // in must be the one the reading used.
  const auto printed = ocr::printLikelihoods(marks, test);
  std::string out;
  for (int c = 0; c < 81; ++c) {
    if (read[c] == photo.givens[c]) continue;
    const char *held = photo.givens[c]      ? "print"
                       : photo.cells[c] > 0 ? "hand"
                       : photo.cells[c] < 0 ? "candidates"
                                            : "empty";
    char why[64] = " (no mark)";
    if (marks[c])
      std::snprintf(why, sizeof why, " (%d at %.2f, print %.2f)", marks[c]->guess.digit,
                    static_cast<double>(marks[c]->guess.confidence),
                    static_cast<double>(printed[c]));
    out += " r" + std::to_string(c / 9 + 1) + "c" + std::to_string(c % 9 + 1) + " " + held + " " +
           std::to_string(photo.givens[c]) + "->" + std::to_string(read[c]) + why;
  }
  return out;
}

void writeTraits(const QString &path, const std::vector<PhonePhotoCase> &photos,
                 const std::vector<PhoneReading> &readings) {
  // The names from height to company label what traits.values() yields, in its order, so the two
  // must change together. A path that cannot be opened is skipped and the run goes on.
  FILE *out = std::fopen(path.toLocal8Bit().constData(), "w");
  if (out == nullptr) return;
  std::fprintf(out,
               "photo,cell,kind,digit,guess,confidence,height,width,off_centre,depth,level,stroke,"
               "fill,evenness,top,across,company\n");
  for (std::size_t p = 0; p < photos.size(); ++p) {
    const PhonePhotoCase &ph = photos[p];
    for (int c = 0; c < 81; ++c) {
      const auto &m = readings[p].marks[c];
      if (!m) continue;
      const char *kind = ph.givens[c]      ? "print"
                         : ph.cells[c] > 0 ? "hand"
                         : ph.cells[c] < 0 ? "candidates"
                                           : "empty";
      // The digit column holds the printed digit, else the handwritten one; candidate marks are
      // stored as negative values and come out as 0.
      std::fprintf(out, "%s,%d,%s,%d,%d,%.3f", qPrintable(ph.name), c, kind,
                   ph.givens[c] ? ph.givens[c] : std::max(0, ph.cells[c]), m->guess.digit,
                   static_cast<double>(m->guess.confidence));
      for (double v : m->traits.values()) std::fprintf(out, ",%.4f", v);
      std::fprintf(out, "\n");
    }
  }
  std::fclose(out);
}

// The trainer's seed for the marks it draws (digit_trainer --hands, seed 1).
constexpr unsigned kHandSeed = 1;

// The photos with the player's marks drawn into their empty cells as the trainer draws them, each
// read by the weights and print test of its fold, which never saw those photos nor the faces
// drawn on them (hand_marks.h): the drawn marks taken as print.
void heldOutDrawnHands(const std::vector<PhonePhotoCase> &photos, const std::vector<int> &fold,
                       const std::vector<ocr::DigitModel> &models,
                       const std::vector<ocr::PrintTest> &tests, int threads) {
  std::vector<HandFace> faces;
  try {
    // Without the fonts only this figure is dropped, and the rest of the run continues.
    faces = loadHandFaces();
  } catch (const MissingFontError &e) {
    std::printf("drawn hands left out: %s\n", e.what());
    return;
  }
  struct Drawn {
    std::array<HandMark, 81> marks{};
    ocr::CellValues read{};
  };
  const auto drawn = inParallel<Drawn>(photos.size(), threads, [&](std::size_t p) {
    // Each photo has its own generator, so the threads share no random state and the drawing does
    // not hang on the order in which photos are taken up.
    std::mt19937 rng;
    const DrawnGrid grid = drawnPhoneGrid(photos, p, faces, kFolds, kHandSeed, rng);
    const int k = fold[p];
    // When no grid could be drawn the reading stays empty, and the tally counts the photo's givens
    // as missed.
    Drawn out{grid.marks, {}};
    if (!grid.grid.empty())
      out.read = ocr::printedDigits(ocr::readMarks(grid.grid, models[k]), models[k], tests[k]);
    return out;
  });
  PhoneTally tally;
  int answers = 0, answersTaken = 0, candidates = 0, candidatesTaken = 0;
  for (std::size_t p = 0; p < photos.size(); ++p) {
    tally.add(photos[p], drawn[p].read);
    for (int c = 0; c < 81; ++c) {
      // Any digit counts as taken, whichever it is, because the question is only whether a drawn
      // mark passed for print.
      const bool taken = drawn[p].read[c] != 0;
      if (drawn[p].marks[c] == HandMark::answer) {
        ++answers;
        answersTaken += taken;
      } else if (drawn[p].marks[c] == HandMark::candidates) {
        ++candidates;
        candidatesTaken += taken;
      }
    }
  }
  tally.print("held-out folds with hands drawn in held-out faces");
  std::printf("drawn answers taken as print %d of %d, drawn candidate cells %d of %d\n",
              answersTaken, answers, candidatesTaken, candidates);
}

}  // namespace

// Runs the whole measurement in an order that matters: read all photos, print the in-sample
// figures, fit the fold tests, then print what depends on them. Wrong usage returns 2, missing
// photos or fold weights 1, and a finished run 0 whatever its figures are.
int phoneFoldMode(const QStringList &args) {
  if (args.isEmpty()) {
    std::fprintf(stderr,
                 "usage: bench_photo --phone-folds <folder> [--newspaper <folder>] [--weights "
                 "<fold weights dir>] [--threads <n>] [--size <pixels>] [--traits <csv>]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto photos = loadPhonePhotoSet(args[0]);
  if (photos.empty()) {
    std::fprintf(stderr, "no phone photos in %s\n", qPrintable(args[0]));
    return 1;
  }
  // Text that is no number converts to 0, which becomes one thread here, while a size of 0 is
  // turned down by the check below.
  const int threads = std::max(1, optionAfter(args, "--threads", "3").toInt());
  const int side = optionAfter(args, "--size", "2048").toInt();
  if (side < 64) {
    std::fprintf(stderr, "--size wants the longer side in pixels, at least 64\n");
    return 2;
  }
  const QString dumpDir = optionAfter(args, "--dump", QString());
  // Each fold read by digit weights that never saw its puzzles ("--weights compiled": by the
  // compiled weights).
  const QString weightsDir = optionAfter(args, "--weights", GRIVELLE_FINE_FOLD_WEIGHTS);
  std::vector<LoadedModel> loaded;
  // There must be one entry per fold before the weights are read, as they are assigned by index.
  // The entries then point into `loaded`, which therefore stays alive and untouched to the end of
  // the run; with "compiled" they keep the compiled model.
  std::vector<ocr::DigitModel> models(kFolds, ocr::compiledFineDigitModel());
  if (weightsDir != "compiled" && !readFoldWeights(weightsDir, kFolds, loaded, models)) return 1;
  const auto readings = inParallel<PhoneReading>(photos.size(), threads, [&](std::size_t i) {
    return readPhoto(photos[i], side, models, dumpDir);
  });
  const QString traitsPath = optionAfter(args, "--traits", QString());
  if (!traitsPath.isEmpty()) writeTraits(traitsPath, photos, readings);

  const ocr::DigitModel model = ocr::compiledFineDigitModel();
  // Every mark the network is sure of, as the reader took them before the print test.
  PhoneTally before, shipped, cropped;
  int irregular = 0, xs = 0;
  std::vector<double> cropTimes, readTimes;
  for (std::size_t p = 0; p < photos.size(); ++p) {
    // The first two tallies start from the same marks, so the difference between them is the work
    // of the print test alone. The third goes through the crop, and a crop without digits counts
    // as all empty.
    before.add(photos[p], ocr::sureDigits(readings[p].marks, model));
    shipped.add(photos[p], ocr::printedDigits(readings[p].marks, model));
    cropped.add(photos[p], readings[p].cropDigits.value_or(ocr::CellValues{}));
    irregular += readings[p].irregular;
    xs += readings[p].isX;
    cropTimes.push_back(readings[p].cropMs);
    readTimes.push_back(readings[p].readMs);
  }
  std::sort(cropTimes.begin(), cropTimes.end());
  std::sort(readTimes.begin(), readTimes.end());
  const std::size_t n = photos.size();
  std::printf("phone photos read from their true corners: %zu, scaled to at most %d pixels a side\n",
              n, side);
  before.print("every sure mark taken (no print test; in-sample: compiled weights)");
  shipped.print("compiled weights and print test (in-sample: fitted on all photos)");
  cropped.print(
      "the same through the crop page's calls on the square around the true box (in-sample)");
  std::printf("irregular regions found on %d, X on %d (none has either)\n", irregular, xs);
  // With an even count this takes the upper of the two middle times: the third of four.
  std::printf(
      "reading the marks of a rectified grid: median %.1f ms; the crop page's three calls on "
      "the square around the true box: median %.0f ms, worst %.0f ms\n",
      readTimes[n / 2], cropTimes[n / 2], cropTimes.back());

  // The newspaper photos hold only print; each print-test fold learns from four of their five
  // folds too and is checked on the fifth.
  const QString paperFolder = optionAfter(args, "--newspaper", QString());
  const auto papers = paperFolder.isEmpty() ? std::vector<PhotoCase>{}
                                            : loadPhotoSet(paperFolder, GRIVELLE_PHOTO_FOLDS);
  // A photo that cannot be rectified keeps its place as an empty matrix, so that indexes go on
  // matching `papers`; its marks then stay blank.
  const auto paperGrids = inParallel<cv::Mat>(papers.size(), threads, [&](std::size_t i) {
    return rectifiedAsTheAppCuts(loadStoredPixels(papers[i].path)).value_or(cv::Mat());
  });
  auto paperMarksUnder = [&](const ocr::DigitModel &weights) {
    return inParallel<ocr::GridMarks>(papers.size(), threads, [&](std::size_t i) {
      return paperGrids[i].empty() ? ocr::GridMarks{} : ocr::readMarks(paperGrids[i], weights);
    });
  };
  const auto paperMarks = paperMarksUnder(ocr::compiledFineDigitModel());

  // Renders of printed grids join every fold's fitting, as they join the committed test's; with
  // --hands, the photos with the player's marks drawn too, as digit_trainer --print --hands fits.
  const auto renderedGrids = renderedPrintGrids(400, 101, threads);
  const auto drawnGrids = args.contains("--hands")
                              ? drawnPrintGrids(photos, kFolds, kHandSeed, threads)
                              : std::vector<PrintGrid>{};

  // The print test fitted on four folds of puzzles, read on the fifth.
  std::vector<int> fold(n);
  for (std::size_t p = 0; p < n; ++p) fold[p] = puzzleFold(photos, photos[p], kFolds);
  std::vector<PhoneTally> folds(kFolds);
  PhoneTally pooled;
  std::vector<ocr::PrintTest> tests(kFolds);
  std::vector<std::vector<ocr::GridMarks>> paperFoldMarks(kFolds);
  // Each fold's test learns, as the committed one does, from the other folds' photos cut at
  // every one of kPhoneSizes.
  constexpr std::size_t kSizes = kPhoneSizes.size();
  // One index runs over photo and size together, with the sizes of a photo side by side. If there
  // were three sizes, index 7 would be photo 2 at its second size.
  const auto sizedGrids = inParallel<cv::Mat>(n * kSizes, threads, [&](std::size_t i) {
    return rectifiedFromCorners(photos[i / kSizes], kPhoneSizes[i % kSizes]);
  });
  // For each fold, examples are gathered from everything but that fold, a test is fitted to them,
  // and only then are the fold's own photos judged. The marks in the examples come from this
  // fold's weights, so the test learns the same kind of confidences it will later meet.
  for (int k = 0; k < kFolds; ++k) {
    const auto sizedMarks = inParallel<ocr::GridMarks>(n * kSizes, threads, [&](std::size_t i) {
      // Left-out photos get blank marks only to save the reading; the loop below is what keeps
      // them from becoming examples.
      return fold[i / kSizes] == k ? ocr::GridMarks{} : ocr::readMarks(sizedGrids[i], models[k]);
    });
    std::vector<PrintExample> examples;
    for (std::size_t i = 0; i < n * kSizes; ++i) {
      if (fold[i / kSizes] != k)
        examples.push_back({sizedMarks[i], printedCells(photos[i / kSizes].givens)});
    }
    // All newspaper photos are read, the left-out ones too, since their marks are needed for the
    // closing check on passed-over digits.
    paperFoldMarks[k] = paperMarksUnder(models[k]);
    for (std::size_t p = 0; p < papers.size(); ++p) {
      if (papers[p].fold != k)
        examples.push_back({paperFoldMarks[k][p], printedCells(papers[p].digits)});
    }
    const auto rendered = printExamples(renderedGrids, models[k]);
    examples.insert(examples.end(), rendered.begin(), rendered.end());
    const auto drawnMarks =
        inParallel<ocr::GridMarks>(drawnGrids.size(), threads, [&](std::size_t p) {
          return fold[p] == k || drawnGrids[p].grid.empty()
                     ? ocr::GridMarks{}
                     : ocr::readMarks(drawnGrids[p].grid, models[k]);
        });
    for (std::size_t p = 0; p < drawnGrids.size(); ++p) {
      // Drawn grids share their index with the photos, so a photo's fold decides for its drawn
      // version too. Without --hands the list is empty and adds nothing.
      if (fold[p] != k) examples.push_back({drawnMarks[p], drawnGrids[p].printed});
    }
    tests[k] = trainPrintTest(examples);
    for (std::size_t p = 0; p < n; ++p) {
      if (fold[p] != k) continue;
      // Uses the marks read at the requested size, not those at the training sizes.
      const auto read = ocr::printedDigits(readings[p].foldMarks[k], models[k], tests[k]);
      folds[k].add(photos[p], read);
      if (pooled.add(photos[p], read) > 0)
        std::fprintf(stderr, "%s (fold %d):%s\n", qPrintable(photos[p].name), k,
                     cellErrors(photos[p], read, readings[p].foldMarks[k], tests[k]).c_str());
    }
  }
  // Needs every fold's test, so it can only run once the loop above has finished.
  heldOutDrawnHands(photos, fold, models, tests, threads);
  // How the held-out figure leans on the floor of the print likelihood.
  std::printf("held-out read exactly by print floor:");
  for (const float floor : {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}) {
    PhoneTally atFloor;
    for (std::size_t p = 0; p < n; ++p) {
      // Works on a copy in which only the floor changes, so the fitted tests stay as they are for
      // the figures below. Each photo is still judged by the weights and test of its own fold.
      ocr::PrintTest test = tests[fold[p]];
      test.floor = floor;
      atFloor.add(photos[p],
                  ocr::printedDigits(readings[p].foldMarks[fold[p]], models[fold[p]], test));
    }
    std::printf(" %.1f: %d (%.2f%%)", static_cast<double>(floor), atFloor.exact,
                atFloor.rightPct());
  }
  std::printf("\n");
  double worst = 100.0;
  for (int k = 0; k < kFolds; ++k) {
    // A fold that holds no photos comes out as 0% and so sets the worst figure.
    const double pct = 100.0 * folds[k].exact / std::max(1, folds[k].photos);
    worst = std::min(worst, pct);
    std::printf("fold %d: ", k);
    folds[k].print("held out");
  }
  pooled.print("held-out folds");

  // Printed digits of the newspaper photos passed over, by the compiled test and held out.
  if (!papers.empty()) {
    int digits = 0, lostShipped = 0, lostHeldOut = 0;
    for (std::size_t p = 0; p < papers.size(); ++p) {
      const auto &marks = paperMarks[p];
      const auto kept = ocr::printLikelihoods(marks);
      const int k = papers[p].fold;
      // A newspaper photo whose fold is outside 0 to 4 has no test that left it out, so the
      // compiled test's likelihoods stand in.
      const auto keptHeldOut =
          k >= 0 && k < kFolds ? ocr::printLikelihoods(paperFoldMarks[k][p], tests[k]) : kept;
      for (int c = 0; c < 81; ++c) {
        // Digits for which no mark was found are left out, so the counts below show only what the
        // print test turns away.
        if (papers[p].digits[c] == 0 || !marks[c]) continue;
        ++digits;
        // Both counts use the compiled test's floor, even for the held-out likelihoods, so a
        // fold's own floor does not enter the comparison.
        lostShipped += kept[c] < ocr::compiledPrintTest().floor;
        if (keptHeldOut[c] < ocr::compiledPrintTest().floor) {
          ++lostHeldOut;
          std::fprintf(stderr, "newspaper %s (fold %d) r%dc%d: a printed %d passed over\n",
                       qPrintable(papers[p].name), k, c / 9 + 1, c % 9 + 1, papers[p].digits[c]);
        }
      }
    }
    std::printf(
        "newspaper photos: %zu, printed digits with a mark %d, passed over by the compiled "
        "print test %d (in-sample), by the test of the folds that left the photo out %d\n",
        papers.size(), digits, lostShipped, lostHeldOut);
  }
  std::printf("in %.0f s\n", msSince(start) / 1000.0);
  std::printf(
      "phone folds: %d photos: %d exact: %d cells_right_pct: %.2f worst_fold_exact_pct: %.1f "
      "size: %d\n",
      kFolds, pooled.photos, pooled.exact, pooled.rightPct(), worst, side);
  return 0;
}
