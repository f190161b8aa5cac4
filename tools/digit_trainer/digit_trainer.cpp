// Trains the digit classifier on cells cut, by the engine's own code, from synthetic photos of
// grids printed in the fonts tools/grid_render/font_catalog.cpp names (installed by
// scripts/packages-tools.txt), and writes the weights as a C++ include file. Every render and
// every photo draws its randomness from a seed of its own (item_seed.h) and results gathered
// on threads keep the items' order, so a command writes the same bytes on every run; the
// committed weights are checked against their commands by "scripts/weights check".
//
//   digit_trainer <out.inc> [grids=12000] [epochs=10] [seed=1]
//
// render_weights.inc (the engine's weights before photo training) came from
// "digit_trainer digit_weights.inc 12000 7 4"
// (about half an hour on four cores); the run prints its held-out accuracy and the errors at
// each confidence floor, from which the classifier's floor was chosen.
//
// With the newspaper photos it carries the render-only weights (render_weights.inc) on, on renders
// and the cells the engine's own road cuts from the photos, augmented, and writes fold0.inc ..
// fold4.inc (each without one fold of photo_folds.txt, for bench_photo --folds) and
// digit_weights.inc (all):
//
//   digit_trainer <out dir> --photos <folder> [grids=1500] [epochs=4] [rounds=10] [seed=1]
//
// The committed engine/ocr/digit_weights.inc came from "digit_trainer <dir> --photos
// ../shared/data/sudoku_photos 1500 4 3", carried on from the render-only weights of the first
// command (about five minutes on four cores; 42010 render and 14673 photo samples; every fold's
// floor 0.5). Its fold models are in fold_weights/. bench_photo --folds, photos read by the
// weights of the fold that left them out:
//   render-only weights (no fold saw a photo): 152 of 160 grids without error, 99.91% of
//     cells, worst fold 90.6% (folds 93.8, 96.9, 90.6, 96.9, 96.9%);
//   these folds: 155 of 160, 99.95% of cells, worst fold 96.9% (every fold 96.9%).
// The patch cutter's faint-ink constants (kFaintShare, kFaintContrastShare, kFaintMinHeightShare)
// were set by looking at single photos (image209, 195, 43, 1045, 1070, 17), outside the folds.
// The same command with 10 rounds and floors down to 0.3 chosen on the cells trained on gave
// 150 of 160 (a fold lost its 4s to the other folds' faces), so photo cells stay a minority.
// "... 4000 3 3" (more renders) gave 152 of 160, 99.91%, worst fold 93.8%, so it was not kept.
//
// Later the rectifier fits each side of the grid to its outline before following the lines
// (kSideReach, kInkedShare, kMinLineInk, set on image71, 87, 201 and 70), and the cutter passes
// over shade that fills a cell to three edges, looking deeper for a digit in it (kShadedLevels,
// set on image79, 81, 199 and 1087): all outside the folds. With the weights above, unchanged,
// bench_photo --folds reads 160 of 160 grids without error. The same training command run on
// the cells the new road cuts read 156 of 160 (99.97% of cells, worst fold 93.8%), so the
// weights above were kept.
//
// All these constants now live in ocr::ReadingTuning, and bench_photo --folds chooses them for
// each fold on the other four folds before reading it: 154 of 160 grids without error, 99.92% of
// cells, worst fold 93.8%, against 160 of 160 with the shipped constants on the same folds.
//
// The print test (engine/ocr/print_weights.inc), which leaves the player's handwriting and
// candidate marks out of a reading, is fitted on how the marks are drawn: on the phone photos of
// puzzle pages read from their true corners (printed givens print, everything else not) and on
// the newspaper photos' grids as the app cuts them (every digit print), and on 400 renders of
// printed grids (seed 101, apart from the photo bench's). The committed file came
// from "digit_trainer engine/ocr/print_weights.inc --print ../shared/data/phone_photos
// ../shared/data/sudoku_photos" (half a minute); bench_photo --phone-folds fits it again in
// folds grouped by puzzle to read each fold unseen.
//
//   digit_trainer <print_weights.inc> --print <phone folder> <newspaper folder>
//
// The network has an eleventh class for the player's handwriting (a digit or candidate marks).
// Finely drawn grids (phone photos' crops) are read by weights of their own,
// engine/ocr/fine_digit_weights.inc, which learn it from the phone photos of puzzle pages: with
// "--phone <folder>" the photo mode adds their cells, cut from the true corners under even
// light as the app reads such a crop (printed givens their digits, handwriting and candidate
// marks the handwriting class), each puzzle's photos in the fold bench_photo --phone-folds gives
// them, held out together with the newspaper fold of the same number, and writes
// fine_digit_weights.inc and fold0.inc .. fold4.inc (committed in fine_fold_weights/). The
// committed ones came from "digit_trainer <dir> --photos ../shared/data/sudoku_photos 1500 4 3
// --phone ../shared/data/phone_photos" (about three minutes on four cores; 39,700 render and
// 28,300 photo samples), carried on from the render-only weights with the handwriting class
// added as an unlikely copy of "not a digit"; then the print test was fitted again on the marks
// they read. bench_photo --phone-folds, each fold read by weights and a print test that never
// saw its puzzles: 75 of 80 photos read exactly, 99.91% of cells (73 of 80 at a print floor of
// 0.5, 75 from 0.6). Trained again after the cutter kept side-by-side pieces joined by paler ink
// together and the print test learnt to compare a mark with the grid's print of the same digit:
// 76 of 80, 99.94% of cells (75 at 0.5, 76 from 0.6); the four misses are one pen 8 on one
// puzzle's four photos. Trained together with the phone cells, the newspaper folds fell (151 of
// 160 grids without error under the constants chosen in the folds, 155 under the shipped ones),
// so grids read as photographed keep the weights above (digit_weights.inc and fold_weights/),
// with the handwriting class added the same way after training. Twice the rounds of changed
// looks for the phone cells did no better on the phone folds, so they were not kept.
//
// Trained again when the renders took only the catalog's fonts (the machine's aliases "Sans Serif",
// "Serif" and "Monospace" left out) and every render and photo a seed of its own, noise included.
// The committed weights come from three commands, which write the same bytes on every run and build
// ("scripts/weights check" runs them on a clean build: sixteen minutes on a busy machine):
// "digit_trainer <dir> --photos ../shared/data/sudoku_photos 1500 4 3" gives digit_weights.inc and
// fold_weights/ (39,674 render and 13,976 photo samples, now with the handwriting class from the
// start); "digit_trainer <dir> --photos ../shared/data/sudoku_photos 1500 4 3 --phone
// ../shared/data/phone_photos" gives fine_digit_weights.inc and fine_fold_weights/ (40,613 photo
// samples); then, with those compiled in, "digit_trainer engine/ocr/print_weights.inc --print
// ../shared/data/phone_photos ../shared/data/sudoku_photos" gives the print test.
// render_weights.inc is the older file, not trained again. bench_photo, before -> after: --folds
// 156 -> 153 of 160 grids without error under the constants chosen in the folds (99.95 -> 99.89% of
// cells, worst fold 93.8 -> 90.6%), 160 -> 156 under the shipped constants (in-sample: set on these
// photos); --phone-folds 156 -> 151 of 160 photos read exactly (99.95 -> 99.90% of cells, worst
// fold 96.9 -> 90.6%; printed newspaper digits the held-out print test passes over 4 -> 2);
// in-sample, the newspaper photos 159 of 160 and --phone 150 of 160 both times; --synthetic 200,
// seeds 1 and 7: 184 and 170 of 200 before, 175 and 175 after (the renders changed with the noise
// and fonts; the former weights on the new renders read 171 and 175). The held-out photo figures
// fell, but these are the weights the commands give.
//
// Those renders drew from fourteen files of three packages, where the weights before them had
// drawn from every Latin family of the forty tool packages. The catalog now names 265 files of
// those packages, the faces a regular, semi-bold and bold digit takes in each such family (193
// families), and the three commands above were run again ("scripts/weights check" gives the
// same bytes; six minutes). bench_photo, former weights -> fourteen files -> now: --folds 156 ->
// 153 -> 154 of 160 grids without error under the constants chosen in the folds (99.95 -> 99.89
// -> 99.95% of cells, worst fold 93.8 -> 90.6 -> 87.5%; fold 2 misses 4 of 32), 160 -> 156 -> 156
// under the shipped constants (in-sample); --phone-folds 156 -> 151 -> 155 of 160 (99.95 -> 99.90
// -> 99.93% of cells, worst fold 96.9 -> 90.6 -> 93.8%); in-sample, the newspaper photos 159 ->
// 159 -> 160 of 160 and --phone at 2048 pixels 150 -> 150 -> 154 of 160; --synthetic 200, seeds
// 1 and 7: 184 and 170 -> 175 and 175 -> 165 and 173. The newspaper folds stay short of the
// former weights' 156.
//
// Hands the photos do not show: with "--hands" after "--phone <folder>" the photo mode also draws a
// player's answers and candidate marks (hand_marks.h; pencil or pen, turned, scaled, moved, thicker
// or thinner) in the handwriting faces tools/grid_render/hand_catalog.cpp names (24 files of 11
// packages, dealt by package into five groups) into the empty cells of the phone photos and of 300
// renders of printed grids, as the handwriting class; the photos and renders of fold k are drawn
// in the faces of group k alone, so no fold's weights meet the faces drawn on the photos it is read
// on. "digit_trainer <print_weights.inc> --print <phone folder> <newspaper folder> --hands" fits the
// print test on the phone photos with their marks drawn too, and "bench_photo --phone-folds ...
// --hands" fits its print-test folds so. bench_photo --phone-folds ../shared/data/phone_photos
// --newspaper ../shared/data/sudoku_photos --weights <fold dir> [--hands], each fold read by
// weights and a print test that never saw its puzzles: photos read exactly of 160, cells right,
// extra digits on handwriting, printed digits missed, worst fold; then "drawn", the same photos
// with marks drawn in their own group's faces (never met by their fold): read exactly, drawn
// answers and candidate cells taken as print; last, the newspaper digits the held-out print test
// passes over:
//   committed weights:                155, 99.93%, 3, 6, 93.8%; drawn 109, 216 of 1250, 28 of 680; 1
//   the print test --hands alone:     153, 99.91%, 0, 12, 90.6%; drawn 148, 7 of 1250, 2 of 680; 5
//   --hands:                          153, 99.91%, 5, 7, 87.5%; drawn 118, 125 of 1250, 16 of 680; 3
//   --hands, kHandRenders 0:          154, 99.92%, 3, 7, 90.6%; drawn 114, 148 of 1250, 18 of 680; 2
//   --hands, the print test too:      154, 99.92%, 2, 9, 90.6%; drawn 148, 8 of 1250, 0 of 680; 5
// (at print floors 0.2 to 0.7 no row passes 155; two runs of the --hands command wrote the same
// bytes; --hands touches only the fine weights and the print test). The drawn faces are learnt (held out, 216 -> 7
// or 8 of 1250 answers taken as print), and the print test fitted on them takes none of the
// photos' handwriting, but it passes over twice the print, and the weights alone read the photos'
// own hands no better (the pen 2 of puzzle 01_04 at r4c1 stays a sure print 2), so the committed
// weights and print test are fitted without them and --hands stays off.
//
// Every crop is now read one way, whatever its size: its lines followed as taken, its cells under
// even light, by the fine weights, the print test and the puzzle's rules. (Crops under 960 pixels
// a side were read as taken by digit_weights.inc, every sure digit, so a phone photo scaled to
// 1280 pixels read its player's handwriting as givens.) The renders' and the newspaper photos'
// cells are cut under even light as that path reads them, and each phone photo is cut at each
// of kPhoneSizes (2048, 1600, 1280 and 1024 pixels, as the crop page scales a photo; a seed per
// photo and size); the print test learns from the phone photos at those sizes too.
// digit_weights.inc and fold_weights/ are gone, and the committed weights come from two commands
// ("scripts/weights check" runs them):
//   "digit_trainer <dir> --photos ../shared/data/sudoku_photos 1500 4 3 --phone
//   ../shared/data/phone_photos" gives fine_digit_weights.inc and fine_fold_weights/ (39,602
//   render and 120,707 photo samples; five minutes on eight threads);
//   then, with those compiled in, "digit_trainer engine/ocr/print_weights.inc --print
//   ../shared/data/phone_photos ../shared/data/sudoku_photos" gives the print test.
// bench_photo, the former two paths -> the one path: --phone-folds (held out, grouped by
// puzzle, each fold's print test now fitted on the other folds' photos at all four sizes) at
// --size 2048, 1600 and 1280: 155 -> 158, 152 -> 158 and 154 -> 158 of 160 photos read exactly
// (cells 99.93 -> 99.95, 99.90 -> 99.95 and 99.92 -> 99.96%, worst fold 96.9% at each size;
// printed newspaper digits the held-out print test passes over 3 -> 4);
// in-sample --phone at 1024, 1280, 1600 and 2048 pixels: 152 -> 152, 0 -> 152, 63 -> 153 and
// 155 -> 154 of 160; the newspaper photos in-sample 160 -> 157 of 160 (image209 r9c6 reads 5
// for 8, image71 r1c2 and image87 r1c9 are missed); --folds, now read on the one path by
// fine_fold_weights/ and the compiled print test (fitted on all photos), 154 -> 149 of 160 grids
// without error under the constants chosen in the folds (99.95 -> 99.87% of cells, worst fold
// 87.5 -> 75.0%: fold 3 misses printed 4s of one face on eight photos), 156 -> 150 under the
// shipped constants (in-sample); --synthetic 200, seeds 1 and 7: 165 and 173 -> 158 and 171.
// The crop page's three calls at 2048 pixels, side by side on a busy machine: median 256 ->
// 270 ms, worst 783 -> 938 ms. The newspaper folds fall short of the two paths' figures.
//
// Then the locator kept the outer frame of written-in grids in every quarter turn, and a faint
// mark's least ink reach (ReadingTuning::faintContrastShare) went from 0.2 to 0.18, set on
// image71's faded 7 (reach 0.196; its empty cells reach 0.09 to 0.17) outside the folds; the two
// commands above were run again ("scripts/weights check": every file the same, five minutes).
// bench_photo, the one path above -> now: --phone-folds at --size 2048, 1600 and 1280: 158 ->
// 158, 158 -> 158 and 158 -> 157 of 160 photos read exactly (cells 99.95 -> 99.96, 99.96
// and 99.96%); in-sample --phone at 2048 pixels 154 -> 153 of 160, located 160 of 160 at
// every size; the newspaper photos in-sample 157 -> 158 of 160 (image209 r9c6 reads 5 for 8,
// image87 r1c9 is missed); --folds 149 -> 151 of 160 grids without error under the constants
// chosen in the folds (99.87 -> 99.91% of cells, worst fold 75.0 -> 81.2%), 150 -> 153 under
// the shipped constants (in-sample); --synthetic 200, seeds 1 and 7: 158 and 171 -> 162 and
// 169. Four times the newspaper cells' augmented rounds (their share as it was beside one size
// of phone photo) read the newspaper folds worse (146 of 160, 99.59% of cells), so it was not
// kept. The newspaper folds stay short of the two paths' 154: under even light the network reads
// one newspaper face's 4s wrong or unsure even on the cells it trained on.
//
// Then the reader took the copies a grid prints of a mark into its reading. A mark whose likeliest
// digit has less than ReadingTuning::copyBelow (0.7) of the digits' share is read with every mark
// of the grid the print test takes whose patch it matches (correlation at least
// ReadingTuning::copyMatch, 0.95), their digit shares multiplied together; and a mark the print
// test doubts is taken as print where it matches a mark of the same digit the test takes. Every
// model is read by one floor, the even chance (the fold models were read by floors chosen on
// their own training cells, fold 3's 0.7, while the app read at 0.5). Weights unchanged but for
// that floor line; bench_photo before -> after: --folds 151 -> 156 of 160 grids without error
// under the constants chosen in the folds (99.91 -> 99.97% of cells, worst fold 81.2 -> 96.9%:
// fold 3's weights doubted one face's 4s, of which its grids print sure copies), 153 -> 158
// under the shipped constants (in-sample); --phone-folds at 2048, 1600 and 1280 pixels 158, 158
// and 157 of 160 as before (no handwriting taken); in-sample, --phone at 2048 pixels 153 and the
// newspaper photos 158 as before; --synthetic 200, seeds 1 and 7: 162 and 169 -> 163 and 171
// (cells 98.28 -> 98.52% and 98.33 -> 98.60%, with the locator's change below). The locator
// judges a quad's page by the lenses at either end of a phone's range (grid_finder.cpp) rather
// than by the focal length its sides suggest: --phone --turns locates 640 of 640 at 1024, 1280,
// 1600 and 2048 pixels (02_05_honor_view_10_0 at 1024 pixels turned upside down was lost).
// "scripts/weights check": every file the same (five minutes).

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include <QGuiApplication>

#include "cell_patch.h"
#include "digit_network.h"
#include "font_catalog.h"
#include "grid_rectifier.h"
#include "hand_marks.h"
#include "item_seed.h"
#include "network_trainer.h"
#include "digit_classifier.h"
#include "ocr_image.h"
#include "phone_photo_set.h"
#include "photo_set.h"
#include "print_trainer.h"
#include "real_cells.h"
#include "sudoku_ocr.h"
#include "synthetic_grid.h"
#include "work_queue.h"
#include "x_detector.h"

namespace ocr = grivelle::ocr;

namespace {

// Cells of one synthetic grid, rectified from corners nudged as the grid finder would miss them.
void harvest(std::mt19937 &rng, const QStringList &fonts, std::vector<Sample> &out) {
  SyntheticStyle style;
  style.irregular = std::uniform_real_distribution<double>(0, 1)(rng) < 0.3;
  style.x = std::uniform_real_distribution<double>(0, 1)(rng) < 0.2;
  style.distortion = std::uniform_real_distribution<double>(0.2, 1.4)(rng);
  SyntheticGrid grid = renderSyntheticGrid(rng, fonts, style);
  const cv::Mat gray =
      ocr::grayFromRgba(grid.photo.constBits(), grid.photo.width(), grid.photo.height(), 4);
  const double side = cv::norm(grid.corners[0] - grid.corners[2]);
  std::normal_distribution<float> nudge(0.0f, static_cast<float>(side * 0.009));
  for (auto &c : grid.corners) c += cv::Point2f(nudge(rng), nudge(rng));
  // The cells as the app reads them, under even light, an X's lines taken out.
  const cv::Mat rectified =
      ocr::cellsToRead(ocr::rectifyGrid(gray, grid.corners), ocr::Light::evened);
  const ocr::InkLevels levels = ocr::measureInk(rectified);
  for (int cell = 0; cell < 81; ++cell) {
    const auto patch = ocr::extractDigitPatch(rectified(ocr::cellRect(cell / 9, cell % 9)), levels);
    if (patch) out.push_back({*patch, grid.digits[cell]});
  }
}

constexpr int kHarvestThreads = 8;

// Each grid rendered from a seed of its own and its cells kept in grid order, so the samples do
// not hang on the threads.
std::vector<Sample> harvestAll(const QStringList &fonts, int grids, unsigned seed) {
  std::vector<std::vector<Sample>> parts(static_cast<std::size_t>(std::max(0, grids)));
  eachIndexOnThreads(parts.size(), kHarvestThreads, [&](std::size_t g, int) {
    std::mt19937 rng(itemSeed(seed, "render", std::to_string(g)));
    harvest(rng, fonts, parts[g]);
  });
  std::vector<Sample> all;
  for (auto &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Score {
  double accuracy = 0, confidentWrong = 0, unsure = 0;
};

Score evaluate(const std::vector<float> &weights, const std::vector<Sample> &samples,
               bool printConfusion = false) {
  int right = 0, confidentWrong = 0, unsure = 0;
  constexpr int kClasses = ocr::DigitNetworkShape::kClasses;
  std::array<std::array<int, kClasses>, kClasses> confusion{};
  for (const Sample &s : samples) {
    const auto p = ocr::digitProbabilities(weights.data(), s.patch);
    const int best = static_cast<int>(std::max_element(p.begin(), p.end()) - p.begin());
    right += best == s.label;
    ++confusion[s.label][p[best] < 0.7f ? 0 : best];
    if (p[best] < 0.7f) {
      ++unsure;
    } else if (best != s.label) {
      ++confidentWrong;
    }
  }
  if (printConfusion) {
    std::printf("confusion (rows true, columns read; unsure read as 0):\n");
    for (const auto &row : confusion) {
      for (int v : row) std::printf(" %6d", v);
      std::printf("\n");
    }
  }
  const double n = std::max<std::size_t>(1, samples.size());
  return {right / n, confidentWrong / n, unsure / n};
}

bool writeWeights(const std::string &path, const std::vector<float> &weights, float floor = -1.0f,
                  const char *array = "kDigitWeights") {
  std::ofstream out(path);
  out << "// Generated by tools/digit_trainer; do not edit.\n";
  if (floor >= 0.0f) out << "// floor " << floor << "\n";
  out << "constexpr float " << array << "[] = {\n";
  char buffer[32];
  for (std::size_t i = 0; i < weights.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%.6g", static_cast<double>(weights[i]));
    // A float literal needs a point or an exponent before its suffix.
    const bool bare = std::strpbrk(buffer, ".e") == nullptr;
    out << buffer << (bare ? ".0f" : "f") << (i + 1 < weights.size() ? "," : "")
        << ((i + 1) % 12 == 0 ? "\n" : "");
  }
  out << "\n};\n";
  return static_cast<bool>(out);
}

// The weights of the render-only command above, where photo training starts: no fold may start
// from weights that saw its photos.
#include "render_weights.inc"

static_assert(sizeof(kRenderWeights) / sizeof(float) ==
                  ocr::DigitNetworkShape::kPrintOnlyWeightCount,
              "render weights do not match the network shape");

struct RealPhoto {
  int fold = -1;
  std::vector<Sample> plain, augmented;
};

// Cells of every photo the engine's own road locates; the others are listed.
std::vector<RealPhoto> harvestPhotos(const std::vector<PhotoCase> &photos, int rounds,
                                     unsigned seed) {
  std::vector<RealPhoto> out(photos.size());
  std::vector<char> located(photos.size(), 0);
  eachIndexOnThreads(photos.size(), kHarvestThreads, [&](std::size_t i, int) {
    out[i].fold = photos[i].fold;
    const auto grid = rectifiedAsTheAppCuts(loadStoredPixels(photos[i].path));
    if (!grid) return;
    located[i] = 1;
    std::mt19937 rng(itemSeed(seed, "newspaper", photos[i].name.toStdString()));
    out[i].plain = realCellSamples(*grid, photos[i].digits, 1, rng, ocr::Light::evened);
    out[i].augmented = realCellSamples(*grid, photos[i].digits, rounds, rng, ocr::Light::evened);
  });
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (!located[i]) std::printf("not located: %s\n", qPrintable(photos[i].name));
  }
  return out;
}

// Cells of phone photos of puzzle pages, cut from their true corners with each photo scaled to
// every one of kPhoneSizes in turn: the printed givens are digits, the player's handwriting and
// candidate marks the handwriting class. A puzzle's photos share the fold of the same number as
// the newspaper folds, so a fold model never saw it.
std::vector<RealPhoto> harvestPhonePhotos(const std::vector<PhonePhotoCase> &photos, int folds,
                                          int rounds, unsigned seed) {
  constexpr std::size_t kSizes = kPhoneSizes.size();
  std::vector<RealPhoto> out(photos.size() * kSizes);
  eachIndexOnThreads(out.size(), kHarvestThreads, [&](std::size_t item, int) {
    const PhonePhotoCase &photo = photos[item / kSizes];
    const int side = kPhoneSizes[item % kSizes];
    RealPhoto &cut = out[item];
    cut.fold = puzzleFold(photos, photo, folds);
    const cv::Mat grid = rectifiedFromCorners(photo, side);
    std::array<int, 81> labels = photo.givens;
    for (int c = 0; c < 81; ++c) {
      if (labels[c] == 0 && photo.cells[c] != 0) labels[c] = ocr::DigitNetworkShape::kHandwriting;
    }
    std::mt19937 rng(
        itemSeed(seed, "phone", photo.name.toStdString() + "@" + std::to_string(side)));
    cut.plain = realCellSamples(grid, labels, 1, rng, ocr::Light::evened);
    cut.augmented = realCellSamples(grid, labels, rounds, rng, ocr::Light::evened);
  });
  return out;
}

// Wrong and missed digits when a read below the floor counts as no digit. Handwriting is left
// to the print test.
std::pair<int, int> floorErrors(const std::vector<float> &weights,
                                const std::vector<Sample> &samples, float floor) {
  int wrong = 0, missed = 0;
  for (const Sample &s : samples) {
    if (s.label == ocr::DigitNetworkShape::kHandwriting) continue;
    const int read = ocr::readDigit(s.patch, {weights.data(), floor});
    if (read != s.label) (read == 0 ? missed : wrong) += 1;
  }
  return {wrong, missed};
}

// Five fold models, each carried on from the render-only weights on renders and the real cells of
// the other folds, and one on renders and all photos, all read by one floor.
int photoMode(const std::string &outDir, const QString &folder, const QString &phoneFolder,
              int grids, int epochs, int rounds, unsigned seed, bool hands) {
  constexpr int kFolds = 5;
  const QStringList fonts = digitFontFamilies();
  const std::vector<Sample> renders = harvestAll(fonts, grids, seed);
  const auto photos = loadPhotoSet(folder, GRIVELLE_PHOTO_FOLDS);
  std::vector<RealPhoto> real = harvestPhotos(photos, rounds, seed);
  const auto phones = phoneFolder.isEmpty() ? std::vector<PhonePhotoCase>{}
                                            : loadPhonePhotoSet(phoneFolder);
  const std::vector<RealPhoto> phoneReal = harvestPhonePhotos(phones, kFolds, rounds, seed);
  real.insert(real.end(), phoneReal.begin(), phoneReal.end());
  // With --hands, the player's marks drawn in the hand catalog's faces (hand_marks.h).
  constexpr int kHandRenders = 300;
  if (hands && !phones.empty()) {
    for (HandSamples &h :
         handSamples(phones, fonts, kHandRenders, kFolds, rounds, seed, kHarvestThreads))
      real.push_back({h.fold, {}, std::move(h.samples)});
  }
  std::size_t realCount = 0;
  for (const RealPhoto &r : real) realCount += r.augmented.size();
  std::printf("samples: %zu from renders, %zu from %zu newspaper and %zu phone photos\n",
              renders.size(), realCount, photos.size(), phones.size());

  std::mutex printing;
  auto train = [&](int held) {
    std::vector<Sample> samples = renders, plain, heldPlain;
    for (const RealPhoto &r : real) {
      if (r.fold == held) {
        heldPlain.insert(heldPlain.end(), r.plain.begin(), r.plain.end());
        continue;
      }
      samples.insert(samples.end(), r.augmented.begin(), r.augmented.end());
      plain.insert(plain.end(), r.plain.begin(), r.plain.end());
    }
    std::mt19937 rng(seed + static_cast<unsigned>(held) + 17u);
    NetworkTrainer trainer(ocr::withHandwritingClass(
        std::vector<float>(std::begin(kRenderWeights), std::end(kRenderWeights))));
    for (int e = 0; e < epochs; ++e) trainer.epoch(samples, 0.002 * std::pow(0.6, e), rng);
    std::string lines;
    // Every model reads by the even chance chosen on held-out fonts; cells trained on read more
    // surely than new ones, so they cannot choose it. Their errors at higher floors are shown.
    constexpr float kFloor = 0.5f;
    for (const float floor : {0.5f, 0.6f, 0.7f, 0.8f, 0.9f}) {
      const auto [wrong, missed] = floorErrors(trainer.weights(), plain, floor);
      const auto [heldWrong, heldMissed] = floorErrors(trainer.weights(), heldPlain, floor);
      char line[160];
      std::snprintf(line, sizeof line,
                    "  floor %.1f: trained cells wrong %d missed %d; held cells wrong %d missed "
                    "%d\n",
                    static_cast<double>(floor), wrong, missed, heldWrong, heldMissed);
      lines += line;
    }
    // With the phone photos the weights are those of finely drawn grids.
    const bool fine = !phones.empty();
    const std::string name = held < kFolds ? "fold" + std::to_string(held) + ".inc"
                             : fine        ? std::string("fine_digit_weights.inc")
                                           : std::string("digit_weights.inc");
    const bool written = writeWeights(outDir + "/" + name, trainer.weights(), kFloor,
                                      fine ? "kFineDigitWeights" : "kDigitWeights");
    const std::lock_guard<std::mutex> lock(printing);
    std::printf("%s: %zu samples, floor %.1f%s\n%s", name.c_str(), samples.size(),
                static_cast<double>(kFloor), written ? "" : " (not written)", lines.c_str());
    std::fflush(stdout);
  };
  eachIndexOnThreads(kFolds + 1, kFolds + 1, [&](std::size_t k, int) { train(static_cast<int>(k)); });
  return 0;
}

// The print test fitted on the marks of the phone photos, read from their true corners, and on
// the newspaper photos' grids as the app cuts them (all their digits print), and on renders.
constexpr int kPrintRenders = 400;
constexpr unsigned kPrintRenderSeed = 101;

int printMode(const char *out, const QString &phoneFolder, const QString &paperFolder, bool hands) {
  namespace ocr = grivelle::ocr;
  const auto phones = loadPhonePhotoSet(phoneFolder);
  const auto papers = loadPhotoSet(paperFolder, QString());
  // The phone photos at every one of kPhoneSizes, then the newspaper photos.
  const std::size_t phoneCuts = phones.size() * kPhoneSizes.size();
  std::vector<PrintExample> examples(phoneCuts + papers.size());
  eachIndexOnThreads(examples.size(), kHarvestThreads, [&](std::size_t i, int) {
    PrintExample &e = examples[i];
    if (i < phoneCuts) {
      const PhonePhotoCase &phone = phones[i / kPhoneSizes.size()];
      e.marks = ocr::readMarks(rectifiedFromCorners(phone, kPhoneSizes[i % kPhoneSizes.size()]));
      e.printed = printedCells(phone.givens);
    } else {
      const PhotoCase &paper = papers[i - phoneCuts];
      const auto grid = rectifiedAsTheAppCuts(loadStoredPixels(paper.path));
      if (grid) e.marks = ocr::readMarks(*grid);
      e.printed = printedCells(paper.digits);
    }
  });
  const auto rendered = renderedPrintExamples(kPrintRenders, kPrintRenderSeed, kHarvestThreads);
  examples.insert(examples.end(), rendered.begin(), rendered.end());
  // With --hands, the phone photos again with the player's marks drawn (hand_marks.h).
  if (hands) {
    const auto drawn = printExamples(drawnPrintGrids(phones, 5, 1, 3));
    examples.insert(examples.end(), drawn.begin(), drawn.end());
  }
  std::ofstream file(out);
  file << printTestSource(trainPrintTest(examples));
  std::printf("print test fitted on %zu phone and %zu newspaper photos and %d renders\n",
              phones.size(), papers.size(), kPrintRenders);
  return file ? 0 : 1;
}

int run(int argc, char **argv) {
  if (argc >= 4 && std::strcmp(argv[2], "--photos") == 0) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // "--phone <folder>" may stand anywhere after the newspaper folder.
    QString phoneFolder;
    std::vector<char *> rest(argv, argv + argc);
    for (std::size_t i = 4; i + 1 < rest.size(); ++i) {
      if (std::strcmp(rest[i], "--phone") != 0) continue;
      phoneFolder = QString::fromLocal8Bit(rest[i + 1]);
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i),
                 rest.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
    const auto handsFlag = std::find_if(
        rest.begin() + 4, rest.end(), [](const char *a) { return std::strcmp(a, "--hands") == 0; });
    const bool hands = handsFlag != rest.end();
    if (hands) rest.erase(handsFlag);
    const int n = static_cast<int>(rest.size());
    return photoMode(rest[1], QString::fromLocal8Bit(rest[3]), phoneFolder,
                     n > 4 ? std::atoi(rest[4]) : 1500, n > 5 ? std::atoi(rest[5]) : 4,
                     n > 6 ? std::atoi(rest[6]) : 10,
                     n > 7 ? static_cast<unsigned>(std::atoi(rest[7])) : 1u, hands);
  }
  if (argc >= 5 && std::strcmp(argv[2], "--print") == 0)
    return printMode(argv[1], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                     argc >= 6 && std::strcmp(argv[5], "--hands") == 0);
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: digit_trainer <out.inc> [grids] [epochs] [seed]\n"
                 "       digit_trainer <out dir> --photos <folder> [grids] [epochs] [rounds] "
                 "[seed] [--phone <folder> [--hands]]\n"
                 "       digit_trainer <print_weights.inc> --print <phone folder> <newspaper "
                 "folder> [--hands]\n");
    return 2;
  }
  const int grids = argc > 2 ? std::atoi(argv[2]) : 12000;
  const int epochs = argc > 3 ? std::atoi(argv[3]) : 10;
  const unsigned seed = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 1u;

  QStringList fonts = digitFontFamilies();
  std::mt19937 rng(seed);
  std::shuffle(fonts.begin(), fonts.end(), rng);
  // Every tenth font is kept out of training to tell how the classifier meets new faces.
  QStringList trainFonts, heldFonts;
  for (int i = 0; i < fonts.size(); ++i) (i % 10 == 0 ? heldFonts : trainFonts) << fonts[i];
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("fonts: %lld for training, %lld held out\n",
              static_cast<long long>(trainFonts.size()), static_cast<long long>(heldFonts.size()));

  std::vector<Sample> train = harvestAll(trainFonts, grids, seed);
  const std::vector<Sample> held = harvestAll(heldFonts, std::max(200, grids / 10), seed + 1000);
  std::printf("samples: %zu training, %zu held out\n", train.size(), held.size());

  NetworkTrainer trainer(rng);
  for (int e = 0; e < epochs; ++e) {
    const double rate = 0.02 * std::pow(0.65, e);
    const double loss = trainer.epoch(train, rate, rng);
    const Score s = evaluate(trainer.weights(), held);
    std::printf("epoch %d loss %.4f held-out accuracy %.4f confident-wrong %.4f unsure %.4f\n", e,
                loss, s.accuracy, s.confidentWrong, s.unsure);
    std::fflush(stdout);
  }
  evaluate(trainer.weights(), held, true);
  // Errors on held-out digits when a read below each confidence counts as no digit.
  for (const float floor : {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}) {
    int wrong = 0, missed = 0;
    for (const Sample &s : held) {
      const auto p = ocr::digitProbabilities(trainer.weights().data(), s.patch);
      const int best = static_cast<int>(std::max_element(p.begin(), p.end()) - p.begin());
      const int read = p[best] < floor ? 0 : best;
      if (read != s.label) (read == 0 ? missed : wrong) += 1;
    }
    std::printf("confidence floor %.1f: wrong %d, missed %d\n", floor, wrong, missed);
  }
  if (!writeWeights(argv[1], trainer.weights())) return 1;
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    return run(argc, argv);
  } catch (const MissingFontError &e) {
    std::fprintf(stderr, "digit_trainer: %s\n", e.what());
    return 1;
  }
}
