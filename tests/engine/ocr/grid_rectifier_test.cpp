#include "grid_rectifier.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace ocr = grivelle::ocr;

namespace {

constexpr int kPaper = 235;
constexpr int kCell = ocr::kCellSide;

// A page with a ruled grid whose top-left corner is at `origin`, thick lines at the boxes, and a
// short bar a third of a cell under the top line in some cells of the first row, as the top of
// a seven prints.
cv::Mat pageWithGrid(cv::Point origin) {
  cv::Mat page(560, 520, CV_8U, cv::Scalar(kPaper));
  for (int i = 0; i <= 9; ++i) {
    const int at = i * kCell, width = i % 3 == 0 ? 3 : 1;
    cv::line(page, origin + cv::Point(at, 0), origin + cv::Point(at, 9 * kCell), cv::Scalar(30),
             width);
    cv::line(page, origin + cv::Point(0, at), origin + cv::Point(9 * kCell, at), cv::Scalar(30),
             width);
  }
  for (const int c : {1, 4, 7}) {
    const cv::Point bar = origin + cv::Point(c * kCell + 12, kCell / 3);
    cv::line(page, bar, bar + cv::Point(16, 0), cv::Scalar(30), 3);
  }
  return page;
}

// The darkest row of the rectified top row's middle cell, away from its ruled lines.
int barRow(const cv::Mat &grid) {
  const cv::Mat cell = grid(ocr::cellRect(0, 4));
  int best = 0;
  double darkest = 256;
  for (int y = 8; y < kCell - 8; ++y) {
    const double mean = cv::mean(cell(cv::Rect(8, y, kCell - 16, 1)))[0];
    if (mean < darkest) {
      darkest = mean;
      best = y;
    }
  }
  return best;
}

// The mean of every cell's middle, away from the bars; paper when the lines fall where they
// should.
double darkestMiddle(const cv::Mat &grid) {
  double darkest = 255;
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) {
      const cv::Rect middle(c * kCell + 8, r * kCell + kCell / 2, kCell - 16, kCell / 2 - 8);
      darkest = std::min(darkest, cv::mean(grid(middle))[0]);
    }
  }
  return darkest;
}

struct RectifyCase {
  const char *name;
  cv::Point origin;     // of the grid on the page
  cv::Point2f topLeft;  // the quad's top-left corner, off the grid's by this much
  int topCut;           // rows of the page above this are cut off the photo
};

TEST(RectifyGrid, PutsTheRuledLinesOnTheCellEdges) {
  const RectifyCase cases[] = {
      {"corners as drawn", {60, 60}, {0, 0}, 0},
      {"top-left corner found well inside the outline", {60, 60}, {15, 14}, 0},
  };
  for (const RectifyCase &c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat page = pageWithGrid(c.origin);
    page = page(cv::Rect(0, c.topCut, page.cols, page.rows - c.topCut)).clone();
    const cv::Point2f o(c.origin - cv::Point(0, c.topCut));
    const float side = 9 * kCell;
    const ocr::Quad quad{o + c.topLeft, o + cv::Point2f(side, c.topLeft.y),
                         o + cv::Point2f(side, side), o + cv::Point2f(0, side)};
    const cv::Mat grid = ocr::rectifyGrid(page, quad);
    ASSERT_EQ(grid.size(), cv::Size(ocr::kGridSide, ocr::kGridSide));
    EXPECT_GT(darkestMiddle(grid), kPaper - 25);
    // The bar keeps its place below the top line, cut off or not.
    const int expected = c.topCut > 0 ? kCell / 3 - 4 : kCell / 3;
    EXPECT_NEAR(barRow(grid), expected, 3);
  }
}

}  // namespace
