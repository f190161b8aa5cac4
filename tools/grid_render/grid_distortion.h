#pragma once

#include <random>

#include <opencv2/core.hpp>

#include "ocr_image.h"

// A camera's view of a flat-lying page: perspective, slight rotation and bending of the paper
// (zero at the grid's corners), then uneven light, blur, sensor noise and JPEG loss.
// `corners` are the grid's corners on the page, and `others` another grid's which the bending
// leaves alone; both come back in the photo's pixels.
cv::Mat photographPage(const cv::Mat &page, grivelle::ocr::Quad &corners, std::mt19937 &rng,
                       double amount, grivelle::ocr::Quad *others = nullptr);

// The camera's light, blur, sensor noise and JPEG loss on a photo already framed.
cv::Mat photoFinish(const cv::Mat &photo, std::mt19937 &rng, double amount);

// JPEG compression at the given quality, decoded again.
cv::Mat jpegRoundTrip(const cv::Mat &bgr, int quality);
