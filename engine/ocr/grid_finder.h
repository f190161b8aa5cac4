#pragma once

#include <optional>

#include "ocr_image.h"
#include "reading_tuning.h"

namespace grivelle::ocr {

// Which of several complete grids in view to take: the one a user most likely means (the most
// central of the largest ones), or the one nearest the image's centre.
enum class GridChoice { likeliest, nearestCentre };

// The corners of a ruled nine-by-nine grid in a grey image, in its pixels.
std::optional<Quad> findGridQuad(const cv::Mat &gray, GridChoice choice = GridChoice::likeliest,
                                 const ReadingTuning &tuning = {});

// How plainly the inside of a quad shows ten ruled lines each way: the contrast share by which
// the line positions are darker than the cell middles (0 or less for no grid).
double gridScore(const cv::Mat &gray, const Quad &quad);

// The corners put in clockwise order starting from the top left.
Quad orderCorners(const std::vector<cv::Point2f> &points);

double quadArea(const Quad &quad);

cv::Point2f quadCentre(const Quad &quad);

// The quad's mean width (its top and bottom sides) and mean height (its left and right).
double meanWidth(const Quad &quad);
double meanHeight(const Quad &quad);

}  // namespace grivelle::ocr
