/*
 * Searches for the reading constants under which a set of photos with known digits is read best.
 * readingKnobs lists the constants and their trial values; TuningBench::choose settles them one
 * after another, calling score for each value, which counts the errors in what read returns.
 * Readings are cached by the knob values, and rectified grids by the geometry knobs alone, so a
 * trial repeats only the work its knob affects. Photos and renders are indices into the same two
 * lists, photos_ and truths_.
 */
#include "tuning_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <sstream>
#include <thread>

#include "cell_patch.h"
#include "grid_rectifier.h"
#include "photo_set.h"
#include "sudoku_ocr.h"
#include "x_detector.h"

namespace ocr = grivelle::ocr;

namespace {

// Reads and writes one field of the tuning as a double, whatever its type. A geometry of false
// leaves the knob out of the grids' cache key, so a constant that moves the grid must pass true,
// or grids cut under another value would be reused.
template <typename T>
Knob knob(const char *name, T ocr::ReadingTuning::*field, std::vector<double> values,
          bool geometry) {
  return {name, [field](const ocr::ReadingTuning &t) { return static_cast<double>(t.*field); },
          [field](ocr::ReadingTuning &t, double v) {
            // Whole-number fields are rounded, as a bare cast would cut 2.9 to 2.
            t.*field = static_cast<T>(std::is_integral_v<T> ? std::lround(v) : v);
          },
          std::move(values), geometry};
}

// An array element has no member pointer, so these knobs capture the index instead. They count as
// cutter knobs, not geometry.
Knob shadedLevel(int i, std::vector<double> values) {
  return {"shadedLevels[" + std::to_string(i) + "]",
          [i](const ocr::ReadingTuning &t) { return t.shadedLevels[i]; },
          [i](ocr::ReadingTuning &t, double v) { t.shadedLevels[i] = v; }, std::move(values),
          false};
}

// Runs work(i) for i in 0..count-1 on the given number of threads.
void parallelFor(int count, int threads, const std::function<void(int)> &work) {
  // The shared counter hands out each index once, and a thread takes the next as soon as it is
  // free, so one slow photo does not hold up the rest.
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < std::max(1, threads); ++t) {
    pool.emplace_back([&] {
      for (int i = next++; i < count; i = next++) work(i);
    });
  }
  // The threads use next and work by reference, so they must all end before this returns.
  for (auto &thread : pool) thread.join();
}

}  // namespace

std::vector<Knob> readingKnobs() {
  using T = ocr::ReadingTuning;
  // The order matters: choose settles the knobs from first to last, each under the values already
  // chosen before it. The middle value of each list is the one the search starts from.
  return {
      knob("thresholdWindow", &T::thresholdWindow, {0.025, 0.035, 0.05}, true),
      knob("thresholdOffset", &T::thresholdOffset, {3, 5, 8}, true),
      knob("minAreaShare", &T::minAreaShare, {0.02, 0.03, 0.045}, true),
      knob("minHullFill", &T::minHullFill, {0.7, 0.8, 0.9}, true),
      knob("minGridScore", &T::minGridScore, {0.08, 0.12, 0.16}, true),
      knob("closeScoreShare", &T::closeScoreShare, {0.45, 0.6, 0.75}, true),
      knob("betterFit", &T::betterFit, {1.05, 1.1, 1.2}, true),
      knob("sameGridShare", &T::sameGridShare, {0.65, 0.75, 0.85}, true),
      knob("maxSideRatio", &T::maxSideRatio, {1.4, 1.6, 1.8}, true),
      knob("gapSearch", &T::gapSearch, {0.2, 0.3, 0.4}, true),
      knob("gapShare", &T::gapShare, {0.25, 0.35, 0.5}, true),
      knob("sharedCorner", &T::sharedCorner, {1.0 / 27, 1.0 / 18, 1.0 / 12}, true),
      knob("comparableArea", &T::comparableArea, {0.45, 0.6, 0.75}, true),
      knob("otherGridShare", &T::otherGridShare, {0.25, 0.35, 0.5}, true),
      knob("boxLineShare", &T::boxLineShare, {0.35, 0.5, 0.65}, true),
      knob("clusterSizeTolerance", &T::clusterSizeTolerance, {0.18, 0.25, 0.35}, true),
      knob("clusterReach", &T::clusterReach, {1.2, 1.35, 1.5}, true),
      knob("lineSearch", &T::lineSearch, {8, 12, 16}, true),
      knob("strokeRun", &T::strokeRun, {10, 15, 20}, true),
      knob("sideReach", &T::sideReach, {12, 18, 24}, true),
      knob("thinLine", &T::thinLine, {7, 10, 14}, true),
      knob("inkedShare", &T::inkedShare, {0.35, 0.5, 0.65}, true),
      knob("minLineInk", &T::minLineInk, {4, 8, 14}, true),
      knob("marginShare", &T::marginShare, {0.07, 0.1, 0.13}, false),
      knob("minContrastShare", &T::minContrastShare, {0.28, 0.35, 0.42}, false),
      knob("faintContrastShare", &T::faintContrastShare, {0.15, 0.2, 0.25}, false),
      knob("faintShare", &T::faintShare, {0.15, 0.25, 0.35}, false),
      knob("minHeightShare", &T::minHeightShare, {0.2, 0.24, 0.28}, false),
      knob("faintMinHeightShare", &T::faintMinHeightShare, {0.3, 0.35, 0.42}, false),
      knob("maxWidthShare", &T::maxWidthShare, {0.7, 0.8, 0.9}, false),
      shadedLevel(0, {0.55, 0.65, 0.75}),
      shadedLevel(1, {0.72, 0.8, 0.88}),
      knob("centreShare", &T::centreShare, {0.17, 0.22, 0.27}, false),
      knob("minMarkArea", &T::minMarkArea, {6, 10, 15}, false),
      knob("stackGap", &T::stackGap, {2, 3, 5}, false),
      knob("copyMatch", &T::copyMatch, {0.92, 0.95, 0.98}, false),
      knob("copyBelow", &T::copyBelow, {0.5, 0.7, 0.9}, false),
  };
}

// Compares strictly in order: 2 grids wrong with 9 cells beats 3 grids wrong with 3 cells. The
// small margin on sureness keeps rounding in the summed confidences from deciding between equal
// readings.
bool SetScore::betterThan(const SetScore &other) const {
  if (gridsWrong != other.gridsWrong) return gridsWrong < other.gridsWrong;
  if (cellsWrong != other.cellsWrong) return cellsWrong < other.cellsWrong;
  if (renderCellsWrong != other.renderCellsWrong) return renderCellsWrong < other.renderCellsWrong;
  return sureness > other.sureness + 1e-6;
}

// Holds when all three counts are equal and the sureness differs by no more than the margin.
bool SetScore::sameAs(const SetScore &other) const {
  return !betterThan(other) && !other.betterThan(*this);
}

TuningBench::TuningBench(std::vector<QImage> photos, std::vector<std::array<int, 81>> truths,
                         std::vector<ocr::DigitModel> models,
                         std::vector<ocr::PrintTest> printTests, std::vector<Knob> knobs,
                         int threads)
    : photos_(std::move(photos)),
      truths_(std::move(truths)),
      models_(std::move(models)),
      printTests_(std::move(printTests)),
      knobs_(std::move(knobs)),
      threads_(threads) {}

// Joins the knob values in knob order. A field without a knob does not enter the key, so two
// tunings that differ only there would share their readings.
std::string TuningBench::key(const ocr::ReadingTuning &tuning, bool geometryOnly) const {
  std::ostringstream out;
  out.precision(10);
  for (const Knob &k : knobs_) {
    if (!geometryOnly || k.geometry) out << k.get(tuning) << ' ';
  }
  return out.str();
}

std::vector<const Reading *> TuningBench::read(const ocr::ReadingTuning &tuning,
                                               const std::vector<int> &photos) {
  // The list has one entry per photo, filled on demand; resizing it again to the same length
  // leaves earlier readings in place.
  auto &readings = readings_[key(tuning, false)];
  readings.resize(photos_.size());
  const std::string geometryKey = key(tuning, true);
  auto cached = std::find_if(grids_.begin(), grids_.end(),
                             [&](const auto &entry) { return entry.first == geometryKey; });
  if (cached == grids_.end()) {
    // At most eight geometries are held, and the one added first goes first, even if it was used
    // lately. The iterator is taken only after the erase and the insert, which would make an
    // earlier one invalid.
    if (grids_.size() >= 8) grids_.erase(grids_.begin());
    // The outer optional tells whether the photo was tried, the inner one whether a grid was
    // found, so a photo without a grid is not searched again.
    grids_.emplace_back(geometryKey,
                        std::vector<std::optional<std::optional<cv::Mat>>>(photos_.size()));
    cached = grids_.end() - 1;
  }
  auto &grids = cached->second;
  std::vector<int> missing;
  // The given indices must be distinct: a repeated one not yet read would be listed twice, and two
  // threads would write the same entry.
  for (const int p : photos) {
    if (!readings[p]) missing.push_back(p);
  }
  // Each thread writes only the entries of its own photo, in lists already at full length, so no
  // lock is needed.
  parallelFor(static_cast<int>(missing.size()), threads_, [&](int i) {
    const int p = missing[i];
    if (!grids[p]) grids[p] = rectifiedAsTheAppCuts(photos_[p], tuning);
    Reading reading;
    // These zeros stay if no grid is found, so score then counts every printed given of the photo
    // as wrong.
    reading.digits.assign(models_.size(), {});
    reading.sureness.assign(models_.size(), 0.0);
    if (const auto &grid = *grids[p]) {
      const cv::Mat cells = ocr::cellsToRead(*grid, ocr::Light::evened);
      const ocr::InkLevels levels = ocr::measureInk(cells);
      std::vector<ocr::GridMarks> marks(models_.size());
      for (int c = 0; c < 81; ++c) {
        ocr::MarkTraits traits;
        const auto patch =
            ocr::extractDigitPatch(cells(ocr::cellRect(c / 9, c % 9)), levels, tuning, &traits);
        // A cell without a patch keeps its default mark and adds no sureness.
        if (!patch) continue;
        for (std::size_t m = 0; m < models_.size(); ++m) {
          const ocr::DigitGuess guess = ocr::classifyDigit(*patch, models_[m]);
          marks[m][c] = ocr::CellMark{guess, traits, *patch};
          // Sureness is summed before the print test and the puzzle's rules are applied, so it
          // measures the model's guesses alone. Empty cells, wrong guesses and those under the
          // model's own confidence limit add nothing.
          if (guess.digit != 0 && guess.confidence >= models_[m].minConfidence &&
              guess.digit == truths_[p][c])
            reading.sureness[m] += guess.confidence;
        }
      }
      const auto houses = ocr::housesOf(*grid);
      for (std::size_t m = 0; m < models_.size(); ++m)
        reading.digits[m] = ocr::printedDigits(marks[m], models_[m], printTests_[m], houses, tuning);
      reading.located = true;
    }
    readings[p] = std::move(reading);
  });
  // The pointers lead into the cache and outlast later calls: map entries do not move, and their
  // lists keep their length.
  std::vector<const Reading *> out;
  for (const int p : photos) out.push_back(&*readings[p]);
  return out;
}

SetScore TuningBench::score(const ocr::ReadingTuning &tuning, const std::vector<int> &photos,
                            int model, int judge, const std::vector<int> &renders) {
  // Renders touch renderCellsWrong alone, so they only decide between tunings that read the photos
  // equally well.
  SetScore score;
  const auto rendered = read(tuning, renders);
  for (std::size_t i = 0; i < renders.size(); ++i) {
    for (int c = 0; c < 81; ++c)
      score.renderCellsWrong += rendered[i]->digits[model][c] != truths_[renders[i]][c];
  }
  const auto readings = read(tuning, photos);
  for (std::size_t i = 0; i < photos.size(); ++i) {
    int wrong = 0;
    // A missed given and a digit read in an empty cell both count. Photos with 0, 3 and 1 cells
    // wrong give gridsWrong 2 and cellsWrong 4.
    for (int c = 0; c < 81; ++c) wrong += readings[i]->digits[model][c] != truths_[photos[i]][c];
    score.gridsWrong += wrong > 0;
    score.cellsWrong += wrong;
    score.sureness += readings[i]->sureness[judge];
  }
  return score;
}

ocr::ReadingTuning TuningBench::choose(const std::vector<int> &photos, int model, int judge,
                                       const std::vector<int> &renders) {
  ocr::ReadingTuning current;
  // Every knob needs at least one value. The list 0.025, 0.035, 0.05 starts at 0.035.
  for (const Knob &k : knobs_) k.set(current, k.values[k.values.size() / 2]);
  for (const Knob &k : knobs_) {
    std::vector<SetScore> scores;
    for (const double v : k.values) {
      // Only this knob differs from the current tuning; knobs further on still hold their middle
      // values.
      ocr::ReadingTuning trial = current;
      k.set(trial, v);
      scores.push_back(score(trial, photos, model, judge, renders));
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < scores.size(); ++i) {
      if (scores[i].betterThan(scores[best])) best = i;
    }
    std::vector<std::size_t> alike;
    for (std::size_t i = 0; i < scores.size(); ++i) {
      if (scores[i].sameAs(scores[best])) alike.push_back(i);
    }
    // If all of 3, 5, 8 score alike, 5 is taken; if only 5 and 8 do, the upper of the two, 8.
    k.set(current, k.values[alike[alike.size() / 2]]);
  }
  return current;
}

// Values are compared exactly but printed with four significant digits, so two close values can
// differ here and still print the same.
std::string TuningBench::changes(const ocr::ReadingTuning &tuning) const {
  const ocr::ReadingTuning shipped;
  std::ostringstream out;
  out.precision(4);
  for (const Knob &k : knobs_) {
    if (k.get(tuning) != k.get(shipped)) out << k.name << '=' << k.get(tuning) << ' ';
  }
  const std::string text = out.str();
  // Drops the space left after the last knob.
  return text.empty() ? "none" : text.substr(0, text.size() - 1);
}
