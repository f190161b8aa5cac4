#include "grid_finder.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "cell_cluster.h"

namespace ocr = grivelle::ocr;

namespace {

// A ruled nine-by-nine grid with its top-left corner at `origin`, thick lines at the boxes.
void drawGrid(cv::Mat &page, cv::Point origin, int cell, int thinGrey = 20) {
  for (int i = 0; i <= 9; ++i) {
    const bool box = i % 3 == 0;
    const cv::Scalar colour(box ? 20 : thinGrey);
    const int at = i * cell;
    cv::line(page, origin + cv::Point(at, 0), origin + cv::Point(at, 9 * cell), colour,
             box ? 4 : 1);
    cv::line(page, origin + cv::Point(0, at), origin + cv::Point(9 * cell, at), colour,
             box ? 4 : 1);
  }
}

double cornerError(const ocr::Quad &found, cv::Point origin, int side) {
  const cv::Point2f truth[4] = {cv::Point2f(origin), cv::Point2f(origin + cv::Point(side, 0)),
                                cv::Point2f(origin + cv::Point(side, side)),
                                cv::Point2f(origin + cv::Point(0, side))};
  double worst = 0.0;
  for (int i = 0; i < 4; ++i) worst = std::max(worst, cv::norm(found[i] - truth[i]));
  return worst;
}

struct PageCase {
  const char *name;
  bool frameLine;       // a long rule of the page runs into the grid's side
  bool blob;            // a dark patch of print touches a corner
  bool secondGrid;      // another grid of the same cells stands close beside it
  bool bridge = false;  // rules of the page join the two grids
};

TEST(FindGridQuad, FindsTheGridAmongOtherPrint) {
  const PageCase cases[] = {
      {"plain", false, false, false},
      {"frame line", true, false, false},
      {"blob at a corner", false, true, false},
      {"second grid beside", false, false, true},
      {"all together", true, true, true},
      {"second grid joined by rules", false, false, true, true},
  };
  const cv::Point origin(60, 50);
  const int cell = 36, side = 9 * cell;
  for (const PageCase &c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat page(520, 820, CV_8UC1, cv::Scalar(235));
    drawGrid(page, origin, cell);
    if (c.frameLine)
      cv::line(page, {origin.x + side, 0}, {origin.x + side, page.rows - 1}, cv::Scalar(20), 3);
    if (c.blob)
      cv::rectangle(page, {origin.x - 40, origin.y + side - 8},
                    {origin.x + 2, origin.y + side + 30}, cv::Scalar(30), cv::FILLED);
    if (c.secondGrid) drawGrid(page, origin + cv::Point(side + cell / 2, 0), cell);
    if (c.bridge) {
      for (const int y : {origin.y + side / 3, origin.y + 2 * side / 3})
        cv::line(page, {origin.x + side, y}, {origin.x + side + cell / 2, y}, cv::Scalar(20), 2);
    }
    const auto quad = ocr::findGridQuad(page);
    ASSERT_TRUE(quad.has_value());
    // Of two equal grids either will do.
    const cv::Point other = origin + cv::Point(side + cell / 2, 0);
    EXPECT_LT(std::min(cornerError(*quad, origin, side),
                       c.secondGrid ? cornerError(*quad, other, side) : 1e9),
              0.03 * side);
  }
}

// Faint thin lines between full cells leave each box looking like a grid of its own.
TEST(FindGridQuad, TakesTheWholeGridWhenItsThinLinesAreFaint) {
  struct Case {
    int thinGrey, blur;
  };
  const Case cases[] = {{120, 3}, {185, 1}, {220, 3}};
  const cv::Point origin(70, 60);
  const int cell = 36, side = 9 * cell;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.thinGrey);
    cv::Mat page(460, 480, CV_8UC1, cv::Scalar(235));
    drawGrid(page, origin, cell, c.thinGrey);
    for (int k = 0; k < 81; ++k) {
      const cv::Point at = origin + cv::Point((k % 9) * cell + 7, (k / 9) * cell + cell - 5);
      cv::putText(page, std::to_string(1 + (k * 4 + k / 9) % 9), at, cv::FONT_HERSHEY_SIMPLEX, 1.1,
                  cv::Scalar(25), 3);
    }
    if (c.blur > 1) cv::GaussianBlur(page, page, cv::Size(c.blur, c.blur), 0);
    const auto quad = ocr::findGridQuad(page);
    ASSERT_TRUE(quad.has_value());
    EXPECT_LT(cornerError(*quad, origin, side), 0.03 * side);
  }
}

// Every cell written in up against faint thin lines, on a dim or bright page: the box holds the
// grid's outer frame however the image is turned, neither lost nor shrunk to the frame's inside
// edge.
TEST(FindGridQuad, HoldsAWrittenInGridsFrameInEveryTurn) {
  struct Case {
    const char *name;
    int paper, thinGrey;
    double digitScale;
    int stroke, blur;
  };
  const Case cases[] = {
      {"dim page, faint lines", 200, 160, 1.6, 1, 3},
      {"bright page, fainter lines, blurred", 235, 190, 1.6, 1, 5},
      {"bright page, bold digits", 235, 160, 1.3, 2, 3},
      {"dim page, bold tall digits", 200, 160, 1.5, 2, 3},
  };
  const cv::Point origin(50, 40);
  const int cell = 40, side = 9 * cell;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat page(460, 470, CV_8UC1, cv::Scalar(c.paper));
    drawGrid(page, origin, cell, c.thinGrey);
    for (int k = 0; k < 81; ++k) {
      const cv::Point at = origin + cv::Point((k % 9) * cell + 9, (k / 9) * cell + cell - 5);
      cv::putText(page, std::to_string(1 + (k * 4 + k / 9) % 9), at,
                  cv::FONT_HERSHEY_SCRIPT_SIMPLEX, c.digitScale, cv::Scalar(60), c.stroke);
    }
    cv::GaussianBlur(page, page, cv::Size(c.blur, c.blur), 0);
    std::vector<cv::Point2f> frame = {cv::Point2f(origin), cv::Point2f(origin + cv::Point(side, 0)),
                                      cv::Point2f(origin + cv::Point(side, side)),
                                      cv::Point2f(origin + cv::Point(0, side))};
    for (int turns = 0; turns < 4; ++turns) {
      SCOPED_TRACE("turned " + std::to_string(turns));
      if (turns > 0) {
        // A quarter turn clockwise, the frame's corners turned alike.
        for (cv::Point2f &p : frame) p = cv::Point2f(static_cast<float>(page.rows - 1) - p.y, p.x);
        cv::rotate(page, page, cv::ROTATE_90_CLOCKWISE);
      }
      const auto quad = ocr::findGridQuad(page);
      if (!quad) {
        ADD_FAILURE() << "no grid found";
        continue;
      }
      const cv::Rect found = cv::boundingRect(std::vector<cv::Point2f>(quad->begin(), quad->end()));
      // The box lines are 4 pixels wide: their outer edge lies 2 beyond the frame's corners.
      const cv::Rect outer = cv::boundingRect(frame) + cv::Point(-2, -2) + cv::Size(4, 4);
      const int inset[4] = {found.x - outer.x, found.y - outer.y, outer.br().x - found.br().x,
                            outer.br().y - found.br().y};
      for (const int in : inset) {
        EXPECT_LE(in, 0.01 * side) << "short of the frame";
        EXPECT_GE(in, -0.03 * side) << "past the frame";
      }
    }
  }
}

struct TwoGridCase {
  const char *name;
  int width;
  cv::Point originA;
  int cellA;
  cv::Point originB;
  int cellB;
  char likeliest, nearestCentre;  // the grid each choice takes
  int thinGreyA = 20;
};

// Two complete grids in view: the likeliest is the most central of the largest ones, the
// other choice simply the one nearest the middle.
TEST(FindGridQuad, ChoosesAmongSeveralGrids) {
  const TwoGridCase cases[] = {
      {"central one of two equal", 1070, {372, 40}, 36, {30, 40}, 36, 'A', 'A'},
      {"larger off centre, small in the middle", 900, {10, 40}, 36, {580, 100}, 24, 'A', 'B'},
      {"slightly smaller in the middle", 1012, {20, 40}, 36, {362, 60}, 32, 'B', 'B'},
      {"faintly ruled one in the middle", 1070, {372, 40}, 36, {30, 40}, 36, 'A', 'A', 170},
  };
  for (const TwoGridCase &c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat page(420, c.width, CV_8UC1, cv::Scalar(235));
    drawGrid(page, c.originA, c.cellA, c.thinGreyA);
    drawGrid(page, c.originB, c.cellB);
    for (const auto &[choice, expected] :
         {std::pair{ocr::GridChoice::likeliest, c.likeliest},
          std::pair{ocr::GridChoice::nearestCentre, c.nearestCentre}}) {
      SCOPED_TRACE(expected);
      const auto quad = ocr::findGridQuad(page, choice);
      ASSERT_TRUE(quad.has_value());
      const cv::Point origin = expected == 'A' ? c.originA : c.originB;
      const int side = 9 * (expected == 'A' ? c.cellA : c.cellB);
      EXPECT_LT(cornerError(*quad, origin, side), 0.03 * side);
    }
  }
}

// A grid the image's edge cuts off beside the complete one: whichever choice, and however
// near the middle the cut one's visible part lies, the complete one is taken, not joined to it.
TEST(FindGridQuad, PassesOverAGridCutOffByTheEdge) {
  struct Case {
    const char *name;
    bool cutOnLeft;
    int shown;    // cells of the cut grid in view
    bool bridge;  // rules of the page join the two grids
  };
  const Case cases[] = {
      {"cut on the right, most in view", false, 7, false},
      {"cut on the left, most in view", true, 7, false},
      {"cut on the right, half in view", false, 5, false},
      {"cut on the left, joined by rules", true, 6, true},
  };
  const int cell = 36, side = 9 * cell, gap = cell;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int width = 40 + side + gap + c.shown * cell;
    cv::Mat page(420, width, CV_8UC1, cv::Scalar(235));
    const cv::Point meant(c.cutOnLeft ? width - 40 - side : 40, 40);
    const cv::Point cut =
        c.cutOnLeft ? cv::Point(c.shown * cell - side, 50) : cv::Point(meant.x + side + gap, 50);
    drawGrid(page, meant, cell);
    drawGrid(page, cut, cell);
    if (c.bridge) {
      const int from = c.cutOnLeft ? c.shown * cell : meant.x + side;
      for (const int y : {meant.y + side / 3, meant.y + 2 * side / 3})
        cv::line(page, {from, y}, {from + gap, y}, cv::Scalar(20), 2);
    }
    for (const auto choice : {ocr::GridChoice::likeliest, ocr::GridChoice::nearestCentre}) {
      const auto quad = ocr::findGridQuad(page, choice);
      ASSERT_TRUE(quad.has_value());
      EXPECT_LT(cornerError(*quad, meant, side), 0.03 * side);
    }
  }
}

// Two grids of one cell size side by side stay two clusters, also where the paper between them
// is narrower than the lines' spacing leaves between cells.
TEST(CellClusterQuads, SeparatesGridsAGapApart) {
  const int cell = 36, side = 9 * cell;
  for (const int gap : {cell / 2, 7}) {
    SCOPED_TRACE(testing::Message() << "gap " << gap);
    cv::Mat strokes(400, 760, CV_8UC1, cv::Scalar(0));
    for (const int left : {20, 20 + side + gap}) {
      for (int i = 0; i <= 9; ++i) {
        cv::line(strokes, {left + i * cell, 20}, {left + i * cell, 20 + side}, cv::Scalar(255), 2);
        cv::line(strokes, {left, 20 + i * cell}, {left + side, 20 + i * cell}, cv::Scalar(255), 2);
      }
    }
    const auto quads = ocr::cellClusterQuads(strokes);
    ASSERT_EQ(quads.size(), 2u);
    for (const auto &quad : quads) {
      EXPECT_NEAR(cv::norm(quad[1] - quad[0]), side, 0.05 * side);
      EXPECT_NEAR(cv::norm(quad[3] - quad[0]), side, 0.05 * side);
    }
  }
}

// A row of cells lost to a wide band of ink along the outline, as where the photo's edge or the
// dark beyond the paper runs into it, is given back when the next ruled line runs beyond it; a
// block of eight rows with plain paper beyond either end stays as it is.
TEST(CellClusterQuads, CompletesAClusterOneRowShort) {
  struct Case {
    const char *name;
    int rows;        // ruled rows of cells
    int band;        // thickness of ink along the top outline, in pixels
    bool completed;  // a quad around nine rows is expected
  };
  const Case cases[] = {
      {"top row squeezed by a band", 9, 17, true},
      {"eight rows and paper beyond", 8, 2, false},
  };
  const int cell = 36, side = 9 * cell, top = 30, left = 30;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat strokes(420, 400, CV_8UC1, cv::Scalar(0));
    const int bottom = top + c.rows * cell;
    for (int i = 0; i <= 9; ++i)
      cv::line(strokes, {left + i * cell, top}, {left + i * cell, bottom}, cv::Scalar(255), 2);
    for (int i = 0; i <= c.rows; ++i)
      cv::line(strokes, {left, top + i * cell}, {left + side, top + i * cell}, cv::Scalar(255), 2);
    cv::rectangle(strokes, {0, top - 1}, {strokes.cols - 1, top + c.band - 1}, cv::Scalar(255),
                  cv::FILLED);
    bool whole = false;
    for (const auto &quad : ocr::cellClusterQuads(strokes)) {
      const double down = cv::norm(quad[3] - quad[0]);
      EXPECT_LT(down, side + cell / 2.0);  // never grown past the grid
      whole = whole || (std::abs(down - side) < 0.05 * side && quad[0].y < top + cell / 4.0);
    }
    EXPECT_EQ(whole, c.completed);
  }
}

TEST(FindGridQuad, NothingRuledGivesNothing) {
  cv::Mat page(300, 300, CV_8UC1, cv::Scalar(240));
  cv::rectangle(page, {40, 40}, {260, 260}, cv::Scalar(20), 3);  // a frame with nothing inside
  EXPECT_FALSE(ocr::findGridQuad(page).has_value());
  cv::Mat tiny(20, 20, CV_8UC1, cv::Scalar(0));
  EXPECT_FALSE(ocr::findGridQuad(tiny).has_value());
}

}  // namespace
