// Photo grid recognition.
#include <algorithm>

#include "sudoku_engine.h"
#include "sudoku_ocr.h"

namespace ocr = grivelle::ocr;

namespace {

// The image as grey, or empty for a null buffer, a size below 27 pixels a side or another
// pixel size than 4 bytes.
cv::Mat grayInput(const uint8_t *pixels, int32_t width, int32_t height, int32_t bytesPerPixel) {
  // The size test comes before the pixels are touched, so zero and negative sizes stop here as
  // well and never reach the conversion.
  if (width < 27 || height < 27) return {};
  return ocr::grayFromRgba(pixels, width, height, bytesPerPixel);
}

// Maps an optional result to the C convention of 1 or 0. On 0 nothing is written, so the caller's
// buffer keeps what it held; on 1 it must have room for all the values.
int32_t copyCells(const std::optional<ocr::CellValues> &values, int32_t *out) {
  if (!values) return 0;
  std::copy(values->begin(), values->end(), out);
  return 1;
}

}  // namespace

extern "C" {

// On success result receives four numbers in the order left, top, right, bottom. They are written
// only after a grid was found, so a return of 0 leaves the buffer as it was.
int32_t sudoku_ocr_locate(const uint8_t *pixels, int32_t width, int32_t height,
                          int32_t bytesPerPixel, int32_t *result) {
  if (result == nullptr) return 0;
  try {
    const cv::Mat gray = grayInput(pixels, width, height, bytesPerPixel);
    if (gray.empty()) return 0;
    const auto box = ocr::locateGrid(gray);
    if (!box) return 0;
    result[0] = box->left;
    result[1] = box->top;
    result[2] = box->right;
    result[3] = box->bottom;
    return 1;
  } catch (...) {
    // An exception must not cross the C boundary, so a failure inside the image code reads the
    // same as no grid found.
    return 0;
  }
}

int32_t sudoku_ocr_recognize(const uint8_t *pixels, int32_t width, int32_t height,
                             int32_t bytesPerPixel, int32_t *result) {
  if (result == nullptr) return 0;
  try {
    const cv::Mat gray = grayInput(pixels, width, height, bytesPerPixel);
    return gray.empty() ? 0 : copyCells(ocr::recognizeDigits(gray), result);
  } catch (...) {
    return 0;
  }
}

int32_t sudoku_ocr_regions(const uint8_t *pixels, int32_t width, int32_t height,
                           int32_t bytesPerPixel, int32_t *result) {
  if (result == nullptr) return 0;
  try {
    const cv::Mat gray = grayInput(pixels, width, height, bytesPerPixel);
    return gray.empty() ? 0 : copyCells(ocr::detectRegions(gray), result);
  } catch (...) {
    return 0;
  }
}

int32_t sudoku_ocr_detect_x(const uint8_t *pixels, int32_t width, int32_t height,
                            int32_t bytesPerPixel) {
  try {
    const cv::Mat gray = grayInput(pixels, width, height, bytesPerPixel);
    // 0 covers both a board without an X and an image that could not be used; the caller cannot
    // tell them apart.
    return !gray.empty() && ocr::detectX(gray) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
