#include "cell_patch.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace ocr = grivelle::ocr;

namespace {

constexpr int kSide = 40;
constexpr int kPaper = 200;
const ocr::InkLevels kLevels{kPaper, 40};

// A blank cell with a stroke from `from` to `to` in grey `ink`.
cv::Mat cellWith(std::initializer_list<std::tuple<cv::Point, cv::Point, int>> strokes) {
  cv::Mat cell(kSide, kSide, CV_8U, cv::Scalar(kPaper));
  for (const auto &[from, to, ink] : strokes) cv::line(cell, from, to, cv::Scalar(ink), 3);
  return cell;
}

// A cell darkening towards its left edge, as in the shadow of a bent page.
cv::Mat shadowedCell() {
  cv::Mat cell(kSide, kSide, CV_8U);
  for (int x = 0; x < kSide; ++x) cell.col(x).setTo(cv::Scalar(std::min(kPaper, 60 + 5 * x)));
  return cell;
}

// A cell under shade of grey `shade` over the columns from `fromX`.
cv::Mat shadeFrom(int fromX, int shade) {
  cv::Mat cell(kSide, kSide, CV_8U, cv::Scalar(kPaper));
  cell.colRange(fromX, kSide).setTo(cv::Scalar(shade));
  return cell;
}

cv::Mat withStroke(cv::Mat cell, cv::Point from, cv::Point to, int ink) {
  cv::line(cell, from, to, cv::Scalar(ink), 3);
  return cell;
}

struct PatchCase {
  const char *name;
  cv::Mat cell;
  bool digit;
};

TEST(ExtractDigitPatch, FindsDigitsAndSkipsMarksThatAreNot) {
  const PatchCase cases[] = {
      {"plain one", cellWith({{{20, 9}, {20, 31}, 40}}), true},
      // Only the flag prints dark; the stem fades but is joined to it.
      {"one fading below its flag",
       cellWith({{{16, 12}, {20, 9}, 40}, {{20, 9}, {20, 14}, 40}, {{20, 15}, {20, 31}, 150}}),
       true},
      {"pale one, no darker ink in the cell", cellWith({{{20, 9}, {20, 31}, 160}}), true},
      {"pale short smudge", cellWith({{{13, 17}, {27, 24}, 160}}), false},
      {"pencil mark", cellWith({{{9, 9}, {9, 13}, 40}}), false},
      {"shadow from the edge", shadowedCell(), false},
      // Shade filling a cell to three of its edges, as in a dark corner of a photo.
      {"shade along one side", shadeFrom(18, 110), false},
      {"one against shade", withStroke(shadeFrom(21, 110), {20, 9}, {20, 31}, 40), true},
      {"empty", cellWith({}), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto patch = ocr::extractDigitPatch(c.cell, kLevels);
    ASSERT_EQ(patch.has_value(), c.digit);
    if (!patch) continue;
    // A one fills the patch's height and only a narrow band of its width.
    int inkColumns = 0;
    for (int x = 0; x < ocr::kPatchSide; ++x) {
      float column = 0;
      for (int y = 0; y < ocr::kPatchSide; ++y) column += (*patch)[y * ocr::kPatchSide + x];
      inkColumns += column > 1.0f;
    }
    EXPECT_LE(inkColumns, 10);
  }
}

}  // namespace
