#include "sudoku_ocr.h"

#include <algorithm>
#include <cmath>

#include "cell_patch.h"
#include "digit_classifier.h"
#include "grid_finder.h"
#include "grid_rectifier.h"
#include "x_detector.h"

namespace grivelle::ocr {

std::optional<PixelRect> locateGrid(const cv::Mat &gray, const ReadingTuning &tuning) {
  const auto quad = findGridQuad(gray, GridChoice::likeliest, tuning);
  if (!quad) return std::nullopt;
  float left = quad->front().x, right = left, top = quad->front().y, bottom = top;
  for (const auto &p : *quad) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  auto clampTo = [](float v, int hi) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, hi);
  };
  PixelRect box{clampTo(left, gray.cols), clampTo(top, gray.rows), clampTo(right, gray.cols),
                clampTo(bottom, gray.rows)};
  if (box.right <= box.left || box.bottom <= box.top) return std::nullopt;
  return box;
}

cv::Mat cellsToRead(const cv::Mat &grid, Light light) {
  const cv::Mat cells = withoutDiagonalLines(grid);
  return light == Light::evened ? evenLight(cells) : cells;
}

GridMarks readMarks(const cv::Mat &grid, const DigitModel &model, const ReadingTuning &tuning,
                    Light light) {
  const cv::Mat cells = cellsToRead(grid, light);
  const InkLevels levels = measureInk(cells);
  GridMarks marks;
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) {
      MarkTraits traits;
      const auto patch = extractDigitPatch(cells(cellRect(r, c)), levels, tuning, &traits);
      if (patch) marks[r * 9 + c] = CellMark{classifyDigit(*patch, model), traits, *patch};
    }
  }
  return marks;
}

CellValues sureDigits(const GridMarks &marks, const DigitModel &model) {
  CellValues digits{};
  for (int i = 0; i < 81; ++i) {
    const auto &m = marks[i];
    digits[i] = m && m->guess.confidence >= model.minConfidence ? m->guess.digit : 0;
  }
  return digits;
}

namespace {

// Which marks of a grid are copies of one print: their patches correlate at least so much.
using Copies = std::array<std::array<bool, 81>, 81>;

Copies copiesIn(const GridMarks &marks, double match) {
  Copies copies{};
  for (int i = 0; i < 81; ++i) {
    for (int o = i + 1; o < 81; ++o) {
      if (marks[i] && marks[o])
        copies[i][o] = copies[o][i] = patchCorrelation(marks[i]->patch, marks[o]->patch) >= match;
    }
  }
  return copies;
}

// One typeface prints every copy of a digit alike, so a mark the network is unsure of is read
// with the copies of it that the grid prints: the digit their shares make likeliest together (as
// independent looks at one digit), or 0 when that is below the floor.
int digitWithCopies(int cell, const GridMarks &marks, const Copies &copies,
                    const std::array<float, 81> &printed, const DigitModel &model,
                    const PrintTest &printTest) {
  const DigitGuess &own = marks[cell]->guess;
  std::array<double, 10> logShare{};
  bool copied = false;
  for (int i = 0; i < 81; ++i) {
    if (i != cell && (!copies[cell][i] || printed[i] < printTest.floor)) continue;
    for (int d = 1; d <= 9; ++d)
      logShare[d] += std::log(std::max(1e-4f, marks[i]->guess.digitShares[d]));
    copied = copied || i != cell;
  }
  if (!copied) return own.digitShare >= model.minConfidence ? own.likeliestDigit : 0;
  const int digit =
      static_cast<int>(std::max_element(logShare.begin() + 1, logShare.end()) - logShare.begin());
  double total = 0;
  for (int d = 1; d <= 9; ++d) total += std::exp(logShare[d] - logShare[digit]);
  return 1.0 / total >= model.minConfidence ? digit : 0;
}

}  // namespace

CellValues printedDigits(const GridMarks &marks, const DigitModel &model,
                         const PrintTest &printTest, const puzzle::HouseLayout &houses,
                         const ReadingTuning &tuning) {
  const auto printed = printLikelihoods(marks, printTest);
  const Copies copies = copiesIn(marks, tuning.copyMatch);
  auto logOdds = [](double p) {
    p = std::clamp(p, 1e-6, 1 - 1e-6);
    return std::log(p / (1 - p));
  };
  // What a mark is the print test judges; which digit it is, the network among the digits,
  // where it is unsure on the mark and its printed copies.
  const double sure = std::max<double>(model.minConfidence, tuning.copyBelow);
  WeighedMarks weighed{};
  for (int i = 0; i < 81; ++i) {
    const auto &m = marks[i];
    if (!m) continue;
    const int digit = m->guess.digitShare >= sure
                          ? m->guess.likeliestDigit
                          : digitWithCopies(i, marks, copies, printed, model, printTest);
    if (digit != 0) weighed[i] = {digit, logOdds(printed[i]) - logOdds(printTest.floor)};
  }
  // A copy of print is print: a mark the print test doubts takes the evidence of a copy of the
  // same digit that the test takes.
  const WeighedMarks judged = weighed;
  for (int i = 0; i < 81; ++i) {
    if (judged[i].digit == 0 || judged[i].margin >= 0) continue;
    for (int o = 0; o < 81; ++o) {
      if (copies[i][o] && judged[o].digit == judged[i].digit && judged[o].margin >= 0)
        weighed[i].margin = std::max(weighed[i].margin, judged[o].margin);
    }
  }
  // Between an even chance and the floor, and as far above it, the puzzle's rules decide.
  return properReading(weighed, houses, logOdds(printTest.floor));
}

CellValues readDigits(const cv::Mat &grid, const DigitModel &model, const ReadingTuning &tuning,
                      const PrintTest &printTest) {
  return printedDigits(readMarks(grid, model, tuning), model, printTest, housesOf(grid), tuning);
}

std::optional<CellValues> recognizeDigits(const cv::Mat &gray) {
  const auto grid = findAndRectify(gray);
  if (!grid) return std::nullopt;
  return readDigits(*grid);
}

std::optional<CellValues> detectRegions(const cv::Mat &gray) {
  const auto grid = findAndRectify(gray);
  if (!grid) return std::nullopt;
  return regionsFromBorders(measureBorders(*grid));
}

bool detectX(const cv::Mat &gray) {
  const auto grid = findAndRectify(gray);
  return grid && marksBothDiagonals(measureDiagonals(*grid));
}

}  // namespace grivelle::ocr
