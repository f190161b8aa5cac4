#pragma once

#include <optional>

#include <opencv2/core.hpp>

#include "digit_classifier.h"
#include "ocr_image.h"
#include "print_test.h"
#include "proper_puzzle.h"
#include "reading_tuning.h"
#include "region_detector.h"

// Reading a printed Sudoku from a photo: the grid's box in a whole photo, and the digits,
// regions and marked diagonals of a crop around the grid.
namespace grivelle::ocr {

std::optional<PixelRect> locateGrid(const cv::Mat &gray, const ReadingTuning &tuning = {});

// Digits 1..9 in cell order, 0 for empty or unreadable cells; nothing when no grid is found.
std::optional<CellValues> recognizeDigits(const cv::Mat &gray);

std::optional<CellValues> detectRegions(const cv::Mat &gray);

bool detectX(const cv::Mat &gray);

// The cells of a rectified grid as they are read: an X's lines taken out, the light evened
// when asked.
cv::Mat cellsToRead(const cv::Mat &grid, Light light);

// The marks of an already rectified grid, nothing for a cell without one.
GridMarks readMarks(const cv::Mat &grid, const DigitModel &model = compiledFineDigitModel(),
                    const ReadingTuning &tuning = {}, Light light = Light::evened);

// The printed digits of an already rectified grid; handwriting and candidate marks read empty,
// and a reading that is no proper puzzle on the grid's houses mended where a few doubtful marks
// weighed again make one.
CellValues readDigits(const cv::Mat &grid, const DigitModel &model = compiledFineDigitModel(),
                      const ReadingTuning &tuning = {},
                      const PrintTest &printTest = compiledPrintTest());

// Every digit the network is sure of among marks read already.
CellValues sureDigits(const GridMarks &marks, const DigitModel &model = compiledFineDigitModel());

// The printed digits among marks read already, as a proper puzzle on the houses where it can be.
CellValues printedDigits(const GridMarks &marks, const DigitModel &model = compiledFineDigitModel(),
                         const PrintTest &printTest = compiledPrintTest(),
                         const puzzle::HouseLayout &houses = squareHouses(),
                         const ReadingTuning &tuning = {});

}  // namespace grivelle::ocr
