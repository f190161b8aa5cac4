/*
 * Turns raw pixels into an owned grey image and supplies the window size and middle value that
 * image measurements need.
 */
#include "ocr_image.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace grivelle::ocr {

cv::Mat grayFromRgba(const std::uint8_t *pixels, int width, int height, int bytesPerPixel) {
  if (pixels == nullptr || width <= 0 || height <= 0 || bytesPerPixel != 4) return {};
  // The caller owns the buffer; the header only borrows it for the conversion.
  const cv::Mat rgba(height, width, CV_8UC4, const_cast<std::uint8_t *>(pixels));
  cv::Mat gray;
  cv::cvtColor(rgba, gray, cv::COLOR_RGBA2GRAY);
  return gray;
}

int oddWindow(const cv::Mat &image, double fraction, int minimum) {
  const int side = static_cast<int>(std::max(image.cols, image.rows) * fraction);
  // Setting the lowest bit moves an even size up to the next odd one: a minimum of 30 gives 31.
  return std::max(minimum, side) | 1;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  // nth_element reorders the values, hence the copy.
  auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), mid, values.end());
  return *mid;
}

}  // namespace grivelle::ocr
