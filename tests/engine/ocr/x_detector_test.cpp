/*
 * Draws sudoku grids with Qt as a phone photo would show them and checks that the removal of
 * diagonal lines lets the crossed digits be read. Each test draws an image, passes it through
 * withoutDiagonalLines and compares the result with the untouched image, by pixels or by the
 * digits the classifier reads. A grid with fewer than two diagonals has to come back pixel for
 * pixel. The tests run on a GUI fixture because Qt needs a GUI application object before it can
 * draw text.
 */
#include "x_detector.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "cell_patch.h"
#include "digit_classifier.h"
#include "grid_rectifier.h"
#include "gui_app.h"

namespace ocr = grivelle::ocr;

namespace {

// Grey levels, 0 being black and 255 white. The empty-cell check accepts pixels above 215 - 40 =
// 175, which leaves room for blur yet is far from the ink at 50.
constexpr int kPaper = 215;
constexpr int kInk = 50;

struct Diagonals {
  bool falling, rising;
  Qt::PenStyle style = Qt::SolidLine;
};

// A rectified grid as a phone photo gives it: ruled lines, the diagonals asked for as thin lines,
// and digits (cell, digit) whose middles the diagonals cross, slightly blurred.
cv::Mat grid(const Diagonals &lines, const std::vector<std::pair<int, int>> &digits) {
  QImage image(ocr::kGridSide, ocr::kGridSide, QImage::Format_Grayscale8);
  image.fill(QColor(kPaper, kPaper, kPaper));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(kInk, kInk, kInk);
  const double side = ocr::kCellSide;
  for (int i = 0; i <= 9; ++i) {
    p.setPen(QPen(ink, i % 3 == 0 ? 3.0 : 1.2));
    p.drawLine(QPointF(i * side, 0), QPointF(i * side, ocr::kGridSide));
    p.drawLine(QPointF(0, i * side), QPointF(ocr::kGridSide, i * side));
  }
  p.setPen(QPen(ink, 2.0, lines.style));
  if (lines.falling) p.drawLine(QPointF(0, 0), QPointF(ocr::kGridSide, ocr::kGridSide));
  if (lines.rising) p.drawLine(QPointF(ocr::kGridSide, 0), QPointF(0, ocr::kGridSide));
  QFont font("DejaVu Sans");
  font.setPixelSize(26);
  p.setFont(font);
  p.setPen(ink);
  for (const auto &[cell, digit] : digits) {
    p.drawText(QRectF((cell % 9) * side, (cell / 9) * side, side, side), Qt::AlignCenter,
               QString::number(digit));
  }
  p.end();
  cv::Mat out(image.height(), image.width(), CV_8U);
  // Copied row by row because QImage pads its rows to a multiple of four bytes, while this matrix
  // has no gap between rows.
  for (int y = 0; y < image.height(); ++y)
    std::copy_n(image.constScanLine(y), image.width(), out.ptr<uchar>(y));
  // An empty size makes OpenCV work out the kernel from the sigma of 0.8.
  cv::GaussianBlur(out, out, cv::Size(), 0.8);
  return out;
}

// Ink is measured on the whole grid, not the single cell. A cell without a patch gives 0, which
// cannot match an expected digit, as those run from 1 to 9.
int readCell(const cv::Mat &grid, int cell) {
  const auto patch =
      ocr::extractDigitPatch(grid(ocr::cellRect(cell / 9, cell % 9)), ocr::measureInk(grid));
  return patch ? ocr::readDigit(*patch) : 0;
}

class XDetectorTest : public fixture::GuiAppTest {};

// Cells of both diagonals, the middle one crossed by both lines.
const std::vector<std::pair<int, int>> kCrossed = {{0, 5},  {10, 7}, {20, 4}, {30, 9}, {40, 8},
                                                   {16, 2}, {24, 3}, {48, 6}, {64, 1}};

TEST_F(XDetectorTest, TheDiagonalLinesGoAndTheDigitsTheyCrossRead) {
  for (const Qt::PenStyle style : {Qt::SolidLine, Qt::DashLine}) {
    SCOPED_TRACE(style == Qt::SolidLine ? "solid lines" : "dashed lines");
    const cv::Mat photo = grid({true, true, style}, kCrossed);
    // Grids without both diagonals are left as they are, so this makes sure the cleaning has
    // something to do.
    ASSERT_TRUE(ocr::marksBothDiagonals(ocr::measureDiagonals(photo)));
    const cv::Mat cleaned = ocr::withoutDiagonalLines(photo);
    // Empty cells of either diagonal keep no line inside their borders.
    for (const int cell : {50, 60, 70, 80, 56, 72}) {
      double darkest = 0;
      const cv::Rect box = ocr::cellRect(cell / 9, cell % 9);
      // Trimming 4 pixels from each side keeps the ruled borders out of the darkness check.
      const cv::Rect inner(box.x + 4, box.y + 4, box.width - 8, box.height - 8);
      cv::minMaxLoc(cleaned(inner), &darkest);
      EXPECT_GT(darkest, kPaper - 40) << "cell " << cell;
    }
    // Counts the digits that read correctly with the lines still there; one failure among the nine
    // is enough for the last check.
    int readBefore = 0;
    for (const auto &[cell, digit] : kCrossed) {
      EXPECT_EQ(readCell(cleaned, cell), digit) << "cell " << cell;
      readBefore += readCell(photo, cell) == digit;
    }
    // The lines were what kept them from reading.
    EXPECT_LT(readBefore, static_cast<int>(kCrossed.size()));
  }
}

TEST_F(XDetectorTest, AGridWithoutBothDiagonalLinesIsLeftAsItIs) {
  const Diagonals cases[] = {{false, false}, {true, false}, {false, true}};
  for (const Diagonals &lines : cases) {
    SCOPED_TRACE(testing::Message() << "falling " << lines.falling << ", rising " << lines.rising);
    const cv::Mat photo = grid(lines, kCrossed);
    const cv::Mat cleaned = ocr::withoutDiagonalLines(photo);
    // The comparison gives a mask that is nonzero where pixels differ, so a count of 0 means
    // identical images.
    EXPECT_EQ(cv::countNonZero(cleaned != photo), 0);
  }
}

}  // namespace
