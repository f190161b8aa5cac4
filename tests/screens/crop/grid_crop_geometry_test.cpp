#include <gtest/gtest.h>

#include "screens/crop/grid_crop_geometry.h"

using namespace screens;

namespace {

void expectRect(const QRectF &got, const QRectF &want) {
  EXPECT_NEAR(got.left(), want.left(), 1e-6);
  EXPECT_NEAR(got.top(), want.top(), 1e-6);
  EXPECT_NEAR(got.width(), want.width(), 1e-6);
  EXPECT_NEAR(got.height(), want.height(), 1e-6);
}

}  // namespace

TEST(CropGeometry, ThePictureIsScaledToFitAndCentred) {
  struct Case {
    QSizeF view, image;
    QRectF displayed;
  };
  const Case cases[] = {
      {{400, 400}, {800, 400}, {0, 100, 400, 200}},    // wide
      {{400, 400}, {400, 800}, {100, 0, 200, 400}},    // tall
      {{600, 400}, {1000, 1000}, {100, 0, 400, 400}},  // square
  };
  for (const Case &c : cases) {
    expectRect(displayedImageRect(c.view, c.image), c.displayed);
  }
}

TEST(CropGeometry, CropToImagePxClampsToThePicture) {
  // Picture 800x400 shown at 0,100 400x200: scale 0.5.
  const QRectF px = cropToImagePx(QRectF(-20, 50, 240, 150), {400, 400}, {800, 400});
  expectRect(px, QRectF(0, 0, 440, 200));
  expectRect(cropToImagePx(QRectF(100, 150, 100, 100), {400, 400}, {800, 400}),
             QRectF(200, 100, 200, 200));
}

TEST(CropGeometry, AGuideIsCutToThePictureAndDroppedWhenTiny) {
  // Located square partly off the right edge of a 1000x1000 picture in a 500x500 view.
  std::optional<QRectF> cut =
      guideFromLocated(QRectF(800, 100, 400, 400), {500, 500}, {1000, 1000});
  ASSERT_TRUE(cut);
  expectRect(*cut, QRectF(400, 50, 100, 200));
  EXPECT_FALSE(guideFromLocated(QRectF(960, 100, 400, 400), {500, 500}, {1000, 1000}));
  EXPECT_FALSE(guideFromLocated(QRectF(0, 0, 40, 40), {500, 500}, {1000, 1000}));
}

TEST(CropGeometry, TheDefaultBoxAndTheLocatedSquare) {
  expectRect(defaultCrop({400, 400}, {800, 400}), QRectF(118, 118, 164, 164));
  std::optional<QRectF> square = squareAroundLocated(QRectF(100, 100, 200, 100));
  ASSERT_TRUE(square);
  expectRect(*square, QRectF(96, 46, 208, 208));
  EXPECT_FALSE(squareAroundLocated(QRectF(0, 0, 26, 300)));
}

TEST(CropGeometry, MovingKeepsTheBoxOnThePicture) {
  const QSizeF view(400, 400), image(800, 400);  // displayed 0,100 400x200
  struct Case {
    QRectF box;
    double dx, dy;
    QRectF moved;
  };
  const Case cases[] = {
      {{100, 120, 100, 100}, 10, 5, {110, 125, 100, 100}},
      {{100, 120, 100, 100}, -500, -500, {0, 100, 100, 100}},
      {{100, 120, 100, 100}, 500, 500, {300, 200, 100, 100}},
      // Larger than the picture (the view shrank): shrinks to fit first.
      {{0, 0, 500, 500}, 0, 0, {0, 100, 400, 200}},
  };
  for (const Case &c : cases) expectRect(moveCrop(c.box, c.dx, c.dy, view, image), c.moved);
}

TEST(CropGeometry, ResizingMakesASquareWithinTheRoom) {
  const QSizeF view(400, 400), image(800, 400);  // displayed 0,100 400x200
  struct Case {
    QRectF box;
    double dx, dy;
    QRectF resized;
  };
  const Case cases[] = {
      {{100, 120, 100, 100}, 20, 0, {100, 120, 110, 110}},
      {{100, 120, 100, 80}, 0, 0, {100, 120, 100, 100}},       // becomes square
      {{100, 120, 100, 100}, -300, -300, {100, 120, 48, 48}},  // never under 48
      {{100, 120, 100, 100}, 500, 500, {100, 120, 180, 180}},  // room to the bottom
      // Under 48 px of room: the box moves up to make it.
      {{100, 280, 20, 20}, 0, 0, {100, 252, 48, 48}},
  };
  for (const Case &c : cases) expectRect(resizeCrop(c.box, c.dx, c.dy, view, image), c.resized);
  // A picture shown smaller than 48 px: the smallest side is the picture's.
  expectRect(resizeCrop(QRectF(0, 195, 5, 5), 0, 0, {400, 400}, {400, 20}), QRectF(0, 190, 20, 20));
}

TEST(CropGeometry, TheScanNoteRoundsEdgesAndSizesApart) {
  EXPECT_EQ(scanNote({4000, 3000}, QRectF(QPointF(812, 403), QPointF(3188, 2779))),
            QStringLiteral("source 4000x3000, read 812,403-3188,2779 (2376x2376)"));
  // An edge at 812.5 rounds away from zero; the width comes from R - L before rounding.
  EXPECT_EQ(scanNote({4000, 3000}, QRectF(QPointF(812.5, 403.4), QPointF(3188.4, 2779.6))),
            QStringLiteral("source 4000x3000, read 813,403-3188,2780 (2376x2376)"));
}
