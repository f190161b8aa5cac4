/*
 * Cuts labelled patches from one rectified grid over several rounds. The first round takes the
 * cells as they lie; later ones alter the look of the whole grid, then cut each cell through a
 * slightly moved window. Ink levels are measured afresh on each round's finished image, before its
 * cells are cut. The draws share one generator, so their order decides the result.
 */
#include "real_cells.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "cell_patch.h"
#include "grid_distortion.h"
#include "grid_rectifier.h"
#include "sudoku_ocr.h"
#include "x_detector.h"

namespace ocr = grivelle::ocr;

namespace {

double uniform(std::mt19937 &rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

cv::Mat changedLook(const cv::Mat &grid, std::mt19937 &rng) {
  cv::Mat out;
  grid.convertTo(out, CV_32F);
  const double dull = uniform(rng, 0.0, 0.4);
  // Pulls each pixel towards the mean grey: with dull 0.4 and mean 200, a 50 becomes 110.
  out = out * (1.0 - dull) + cv::mean(out)[0] * dull;
  const double sigma = uniform(rng, 0.0, 1.3);
  if (sigma > 0.3) cv::GaussianBlur(out, out, cv::Size(), sigma);
  // Noise from the item's own generator, not OpenCV's one per thread.
  cv::Mat noise(out.size(), out.type());
  cv::RNG noiseRng(rng());
  noiseRng.fill(noise, cv::RNG::NORMAL, 0.0, uniform(rng, 0.0, 8.0));
  out += noise;
  out.convertTo(out, CV_8U);
  // Dark ink on light paper: a minimum filter thickens strokes, a maximum thins them.
  const double stroke = uniform(rng, 0.0, 1.0);
  // About 15% of looks get thicker strokes, 15% thinner, the rest keep theirs; the empty kernel
  // means a 3 by 3 square.
  if (stroke < 0.15) cv::erode(out, out, cv::Mat());
  if (stroke > 0.85) cv::dilate(out, out, cv::Mat());
  if (uniform(rng, 0.0, 1.0) < 0.5) {
    cv::Mat bgr;
    cv::cvtColor(out, bgr, cv::COLOR_GRAY2BGR);
    cv::cvtColor(jpegRoundTrip(bgr, static_cast<int>(uniform(rng, 25, 90))), out,
                 cv::COLOR_BGR2GRAY);
  }
  return out;
}

cv::Mat shiftedCell(const cv::Mat &grid, int cell, std::mt19937 &rng) {
  const float side = ocr::kCellSide;
  const cv::Point2f centre((cell % 9 + 0.5f) * side, (cell / 9 + 0.5f) * side);
  const double turn = uniform(rng, -4.0, 4.0), scale = uniform(rng, 0.92, 1.08);
  cv::Mat transform = cv::getRotationMatrix2D(centre, turn, scale);
  // The rotation leaves `centre` in place, so this shift brings it to the middle of the output,
  // give or take 7% of a side. Cell 31 (row 3, column 4) has its centre at 4.5 sides across and
  // 3.5 down.
  transform.at<double>(0, 2) += side / 2 - centre.x + uniform(rng, -0.07, 0.07) * side;
  transform.at<double>(1, 2) += side / 2 - centre.y + uniform(rng, -0.07, 0.07) * side;
  cv::Mat out;
  cv::warpAffine(grid, out, transform, cv::Size(ocr::kCellSide, ocr::kCellSide), cv::INTER_LINEAR,
                 cv::BORDER_REPLICATE);
  return out;
}

}  // namespace

std::vector<Sample> realCellSamples(const cv::Mat &grid, const std::array<int, 81> &digits,
                                    int rounds, std::mt19937 &rng, ocr::Light light) {
  std::vector<Sample> out;
  // The cells as the app reads them, an X's lines taken out (and the light evened after each
  // look is changed, when asked).
  const cv::Mat read = ocr::withoutDiagonalLines(grid);
  for (int round = 0; round < rounds; ++round) {
    // Each look is made from `read`, not from the look before, so the changes don't pile up over
    // the rounds.
    cv::Mat look = round == 0 ? read : changedLook(read, rng);
    if (light == ocr::Light::evened) look = ocr::evenLight(look);
    const ocr::InkLevels levels = ocr::measureInk(look);
    for (int cell = 0; cell < 81; ++cell) {
      const cv::Mat window =
          round == 0 ? look(ocr::cellRect(cell / 9, cell % 9)) : shiftedCell(look, cell, rng);
      const auto patch = ocr::extractDigitPatch(window, levels);
      if (patch) out.push_back({*patch, digits[cell]});
    }
  }
  return out;
}
