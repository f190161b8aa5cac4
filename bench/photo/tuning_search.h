#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <opencv2/core.hpp>

#include "digit_classifier.h"
#include "print_test.h"
#include "reading_tuning.h"

// One reading constant and the values a search tries for it.
struct Knob {
  std::string name;
  std::function<double(const grivelle::ocr::ReadingTuning &)> get;
  std::function<void(grivelle::ocr::ReadingTuning &, double)> set;
  std::vector<double> values;
  bool geometry;  // it moves the rectified grid, not only the cells cut from it
};

// Every constant of the finder, rectifier, patch cutter and reader, each with a coarse grid of
// values around the shipped one; the geometry's knobs come first.
std::vector<Knob> readingKnobs();

// One photo read under one tuning as the reader reads a crop (under even light, the print test
// and the puzzle's rules), by each of the models with its print test.
struct Reading {
  bool located = false;
  std::vector<std::array<int, 81>> digits;  // per model
  std::vector<double> sureness;             // per model: confidence summed over digits read right
};

// How a tuning reads a set of photos: fewer grids with an error, then fewer cells wrong, then
// fewer cells wrong on the synthetic renders, then more sureness is better.
struct SetScore {
  int gridsWrong = 0, cellsWrong = 0, renderCellsWrong = 0;
  double sureness = 0.0;
  bool betterThan(const SetScore &other) const;
  bool sameAs(const SetScore &other) const;
};

// Photos read under many tunings, each reading kept so a tuning is read once per photo.
class TuningBench {
 public:
  TuningBench(std::vector<QImage> photos, std::vector<std::array<int, 81>> truths,
              std::vector<grivelle::ocr::DigitModel> models,
              std::vector<grivelle::ocr::PrintTest> printTests, std::vector<Knob> knobs,
              int threads);

  // The readings of the given photos (indices) under a tuning.
  std::vector<const Reading *> read(const grivelle::ocr::ReadingTuning &tuning,
                                    const std::vector<int> &photos);

  // Errors under `model`, sureness under `judge`; `renders` (indices of synthetic renders)
  // count only their cells wrong.
  SetScore score(const grivelle::ocr::ReadingTuning &tuning, const std::vector<int> &photos,
                 int model, int judge, const std::vector<int> &renders = {});

  // One sweep of coordinate descent over every knob in turn, from the middle of every knob's
  // values, scored on `photos` and `renders`; of values scoring alike the middle one is taken.
  grivelle::ocr::ReadingTuning choose(const std::vector<int> &photos, int model, int judge,
                                      const std::vector<int> &renders = {});

  // The knobs whose values differ from the shipped ones, as "name=value ...".
  std::string changes(const grivelle::ocr::ReadingTuning &tuning) const;

  int tuningsRead() const { return static_cast<int>(readings_.size()); }

 private:
  std::string key(const grivelle::ocr::ReadingTuning &tuning, bool geometryOnly) const;

  std::vector<QImage> photos_;
  std::vector<std::array<int, 81>> truths_;
  std::vector<grivelle::ocr::DigitModel> models_;
  std::vector<grivelle::ocr::PrintTest> printTests_;
  std::vector<Knob> knobs_;
  int threads_;
  std::map<std::string, std::vector<std::optional<Reading>>> readings_;
  // Rectified grids of the latest few geometries, so knobs of the cutter alone skip the finder.
  std::vector<std::pair<std::string, std::vector<std::optional<std::optional<cv::Mat>>>>> grids_;
};
