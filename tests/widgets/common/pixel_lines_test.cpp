/*
 * Draws single lines, with antialiasing on, into small white images at one and two device pixels
 * per unit, then reads one row or column back to see which pixels turned black.
 */
#include "widgets/common/pixel_lines.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The device pixels a filled line covers in one row or column of the picture.
std::vector<int> covered(const QImage &image, bool upright, int at) {
  std::vector<int> hits;
  const int n = upright ? image.width() : image.height();
  for (int i = 0; i < n; ++i) {
    const QColor c = upright ? image.pixelColor(i, at) : image.pixelColor(at, i);
    // Any pixel that is not white counts as covered, and a grey one also fails the test, so a
    // blurred edge cannot pass as a hit.
    if (c != QColor(Qt::white)) {
      EXPECT_EQ(c, QColor(Qt::black)) << "a blend at " << i;
      hits.push_back(i);
    }
  }
  return hits;
}

TEST(PixelLines, LinesFillWholeDevicePixelsAtLeastOneWide) {
  struct Case {
    const char *what;
    qreal ratio;
    QLineF line;
    qreal width;
    std::vector<int> pixels;  // across the line, in device pixels
  };
  // Lines and widths are in logical units, the expected pixels in device ones. At ratio 2 the line
  // at 10 lies at column 20 and a width of 1.5 makes three pixels, 19 to 21.
  const Case cases[] = {
      {"thin on a whole pixel", 1, QLineF(10, 0, 10, 20), 0.5, {10}},
      {"thin between pixels", 1, QLineF(10.4, 0, 10.4, 20), 0.5, {10}},
      {"thick", 1, QLineF(10, 0, 10, 20), 1.5, {9, 10}},
      {"level thick", 1, QLineF(0, 7.3, 20, 7.3), 1.5, {6, 7}},
      {"thin at twice the pixels", 2, QLineF(10, 0, 10, 20), 0.5, {20}},
      {"thick at twice the pixels", 2, QLineF(10, 0, 10, 20), 1.5, {19, 20, 21}},
  };
  for (const Case &c : cases) {
    QImage image(static_cast<int>(24 * c.ratio), static_cast<int>(24 * c.ratio),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(c.ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    widgets::fillPixelLines(painter, {c.line}, c.width, Qt::black);
    painter.end();
    const bool upright = c.line.dx() == 0;
    // Five units along lies well inside the lines, which run from 0 to 20, so their ends play no
    // part.
    const int middle = static_cast<int>(5 * c.ratio);
    EXPECT_EQ(covered(image, upright, middle), c.pixels) << c.what;
  }
}

}  // namespace
