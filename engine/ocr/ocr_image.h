#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace grivelle::ocr {

// The grid's corners, clockwise from the top left.
using Quad = std::array<cv::Point2f, 4>;

// Edges of an axis-aligned box in pixels.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// A grey copy of tightly packed RGBA pixels; empty when the buffer cannot hold an image.
cv::Mat grayFromRgba(const std::uint8_t *pixels, int width, int height, int bytesPerPixel);

// An odd window size of about the given fraction of the image's longer side.
int oddWindow(const cv::Mat &image, double fraction, int minimum);

// The middle value (the upper one of an even count); 0 for no values.
double median(std::vector<double> values);

}  // namespace grivelle::ocr
