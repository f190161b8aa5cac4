/*
 * Checks the progress dots in two stages: first the helpers that choose a dot's colour, centre and
 * radius, then the pixels that the row and square widgets paint from the same counts. The painted
 * tests take their sample points and expected colours from those helpers or from the theme. The
 * selected theme is shared state, so a test selects its scheme before asking for colours, and a
 * test that moves to another scheme selects "earthy" again at its end. Tests that grab a widget
 * create the application first.
 */
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QtMath>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "theme/app_theme.h"
#include "widgets/board/cell_flags.h"
#include "widgets/board/dot_progress.h"

using namespace widgets;
using theme::AppTheme;

namespace {

// QApplication keeps references to argc and argv for its whole life, so both have static storage.
// The instance check matters because Qt allows one application object per process, and more than
// one test calls this.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "grivelle_dots_test";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

TEST(DotProgressTest, DotsCountGivensThenFilledCellsThenEmptyOnes) {
  AppTheme::select(u"earthy");
  // The shade of a filled cell depends on how full the whole board is, not on which dot is asked
  // for.
  const auto between = [](double fraction) {
    return mixColors(AppTheme::progressDim(), AppTheme::progressBright(), fraction);
  };
  struct Case {
    std::string name;
    int clues, filled, dot;
    QColor expected;
  };
  // With 30 givens and 21 filled cells, dots 0 to 29 are givens, 30 to 50 are filled and 51 to 80
  // are empty. The fraction counts givens too: (30 + 21) / 81. The rows sit on both sides of each
  // of these borders.
  const std::vector<Case> cases = {
      {"empty board", 0, 0, 0, AppTheme::progressEmpty()},
      {"empty board, last dot", 0, 0, 80, AppTheme::progressEmpty()},
      {"last given", 30, 0, 29, AppTheme::groupBorder()},
      {"first open cell", 30, 0, 30, AppTheme::progressEmpty()},
      {"first filled cell", 30, 21, 30, between(51.0 / 81)},
      {"last filled cell", 30, 21, 50, between(51.0 / 81)},
      {"after the filled cells", 30, 21, 51, AppTheme::progressEmpty()},
      {"full board: filled cells bright", 30, 51, 80, AppTheme::progressBright()},
      {"full board: givens stay", 30, 51, 0, AppTheme::groupBorder()},
      {"nothing given", 0, 81, 0, AppTheme::progressBright()},
  };
  for (const Case &c : cases) EXPECT_EQ(dotColor(c.dot, c.clues, c.filled), c.expected) << c.name;
  EXPECT_EQ(between(1), AppTheme::progressBright());
}

TEST(DotProgressTest, TheRowLeavesAGapAfterEveryNinthDotButTheLast) {
  const QSizeF canvas(270, 20);
  // Eight gaps of 3 take 24 pixels, and the other 246 are shared by 81 dots, about 3.04 each. Dot
  // 80 has all eight gaps before it, hence its offset of 24.
  const double p = (270.0 - 24) / 81;
  EXPECT_DOUBLE_EQ(dotRowCentre(0, canvas).x(), p / 2);
  EXPECT_DOUBLE_EQ(dotRowCentre(8, canvas).x(), p / 2 + 8 * p);
  EXPECT_DOUBLE_EQ(dotRowCentre(9, canvas).x(), p / 2 + 9 * p + 3);
  EXPECT_DOUBLE_EQ(dotRowCentre(80, canvas).x(), p / 2 + 80 * p + 24);
  // The last dot ends half a pitch before the right edge.
  EXPECT_DOUBLE_EQ(dotRowCentre(80, canvas).x() + p / 2, 270);
  EXPECT_DOUBLE_EQ(dotRowCentre(40, canvas).y(), 10);
  EXPECT_DOUBLE_EQ(dotRowRadius(canvas), 0.38 * p);
}

// The painted row and square: the colours at the dot centres, nothing between groups.
TEST(DotProgressTest, RowAndSquarePaintTheirDots) {
  ensureApplication();
  AppTheme::select(u"midnight");
  // Wide enough for dots whose centre pixel is solid.
  DotProgress row;
  row.resize(810, 20);
  row.setCounts(9, 3);
  QImage image = row.grab().toImage();
  const auto at = [&](QPointF point) { return image.pixelColor(point.toPoint()).rgb(); };
  const QSizeF canvas(810, 20);
  EXPECT_EQ(at(dotRowCentre(8, canvas)), AppTheme::groupBorder().rgb());
  EXPECT_EQ(at(dotRowCentre(9, canvas)), dotColor(9, 9, 3).rgb());
  EXPECT_EQ(at(dotRowCentre(12, canvas)), AppTheme::progressEmpty().rgb());
  // Halfway between dots 8 and 9, about x = 88.8. Dot 8 ends near 86.2 and dot 9 starts near 91.5,
  // so neither colour may reach this point.
  const QPointF gap = (dotRowCentre(8, canvas) + dotRowCentre(9, canvas)) / 2;
  EXPECT_NE(at(gap), AppTheme::groupBorder().rgb());
  EXPECT_NE(at(gap), dotColor(9, 9, 3).rgb());

  DotProgressGrid square;
  square.resize(180, 240);  // a square of 180 centred
  square.setCounts(9, 3);
  image = square.grab().toImage();
  // The spare height of 60 puts 30 pixels above the square, and its dots have a pitch of 20, so
  // dot 0 is centred at (10, 40).
  EXPECT_EQ(image.pixelColor(10, 30 + 10).rgb(), AppTheme::groupBorder().rgb());      // dot 0
  EXPECT_EQ(image.pixelColor(170, 30 + 10).rgb(), AppTheme::groupBorder().rgb());     // dot 8
  EXPECT_EQ(image.pixelColor(10, 30 + 30).rgb(), dotColor(9, 9, 3).rgb());            // dot 9
  EXPECT_EQ(image.pixelColor(170, 30 + 170).rgb(), AppTheme::progressEmpty().rgb());  // dot 80
  AppTheme::select(u"earthy");
}

// An empty dot shows on the page in every scheme: its ring reaches 3:1 where the fill alone
// would not, in the row and in the square.
TEST(DotProgressTest, EmptyDotsShowOnThePageInEveryScheme) {
  ensureApplication();
  for (const theme::AppScheme &scheme : theme::appSchemes) {
    AppTheme::select(QString::fromUtf8(scheme.name.data(), scheme.name.size()));
    for (const QColor &page : {AppTheme::bg(), AppTheme::keypadBg()}) {
      DotProgress row;
      DotProgressGrid square;
      row.resize(480, 12);
      square.resize(90, 90);
      for (QWidget *dots : {static_cast<QWidget *>(&row), static_cast<QWidget *>(&square)}) {
        // The page colour is painted by the widget's own background, so the grabbed image holds
        // the dots blended onto that page.
        QPalette palette = dots->palette();
        palette.setColor(QPalette::Window, page);
        dots->setPalette(palette);
        dots->setAutoFillBackground(true);
      }
      row.setCounts(20, 5);
      square.setCounts(20, 5);
      const QImage rowImage = row.grab().toImage();
      const QImage squareImage = square.grab().toImage();
      // The strongest pixel within a dot's box against the page.
      const auto strongest = [&page](const QImage &image, QPointF centre, double r) {
        double best = 1.0;
        // Floor and ceiling widen the box to whole pixels, and the bounds check drops those that
        // fall off the image at the edge dots.
        for (int y = qFloor(centre.y() - r); y <= qCeil(centre.y() + r); ++y) {
          for (int x = qFloor(centre.x() - r); x <= qCeil(centre.x() + r); ++x) {
            if (image.rect().contains(x, y))
              best = std::max(best, theme::contrastRatio(image.pixelColor(x, y), page));
          }
        }
        return best;
      };
      const QSizeF canvas(480, 12);
      // 20 givens and 5 filled cells use up dots 0 to 24, so the empty ones start at 25.
      for (int i = 25; i < 81; ++i) {
        EXPECT_GE(strongest(rowImage, dotRowCentre(i, canvas), dotRowRadius(canvas)), 3.0)
            << scheme.name << " row dot " << i;
        const QPointF centre((i % 9 + 0.5) * 10, (i / 9 + 0.5) * 10);
        EXPECT_GE(strongest(squareImage, centre, 3.5), 3.0) << scheme.name << " square dot " << i;
      }
    }
  }
  AppTheme::select(u"earthy");
}

}  // namespace
