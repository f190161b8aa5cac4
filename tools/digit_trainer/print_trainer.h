#pragma once

#include <array>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "print_test.h"

// The marks of one grid with which of its cells hold print.
struct PrintExample {
  grivelle::ocr::GridMarks marks;
  std::array<bool, 81> printed{};
};

// Which cells hold print: those the digits fill.
std::array<bool, 81> printedCells(const std::array<int, 81> &digits);

// A rectified grid (empty where the app's road found none) with which of its cells hold print.
struct PrintGrid {
  cv::Mat grid;
  std::array<bool, 81> printed{};
};

// Synthetic photos of printed grids in the catalog's fonts (rendered from `seed`, on `threads`
// threads) as the app cuts them, so the test keeps print it has not met on the photos.
std::vector<PrintGrid> renderedPrintGrids(int count, unsigned seed, int threads);

// Their marks under the given weights.
std::vector<PrintExample> printExamples(
    const std::vector<PrintGrid> &grids,
    const grivelle::ocr::DigitModel &model = grivelle::ocr::compiledFineDigitModel());

std::vector<PrintExample> renderedPrintExamples(int count, unsigned seed, int threads);

// Both stages of the print test fitted to the marks of these grids: the first on each mark
// alone, the second beside each grid's print as the first stage finds it.
grivelle::ocr::PrintTest trainPrintTest(const std::vector<PrintExample> &examples);

// The test as the statements of print_weights.inc.
std::string printTestSource(const grivelle::ocr::PrintTest &test);
