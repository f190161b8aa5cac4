/*
 * Checks how the editor's grid is painted and how it turns pointer input into callbacks, without
 * the page around it. The painter tests fill an EditPainter, render it to a square image and
 * compare single pixels with the theme's colours. The GridBody tests ask which cell lies at a
 * position, or send mouse events and compare the logged callbacks with the expected order. The
 * colour scheme is global, which is why SchemeGuard sets it back.
 */
#include "screens/editable_grid/editable_grid_body.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointingDevice>
#include <QTest>

#include <algorithm>

#include "theme/app_theme.h"

using namespace screens::detail;

namespace {

// argc and argv are static because QApplication keeps references to them as long as it lives. One
// application serves all the tests here.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "grivelle_screens_test";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// Goes back to earthy, whatever was selected before, also when a failed assertion leaves the scope
// early.
struct SchemeGuard {
  explicit SchemeGuard(const char *name) { theme::AppTheme::select(QString::fromLatin1(name)); }
  ~SchemeGuard() { theme::AppTheme::select(u"earthy"); }
};

// A side of 270 gives cells of 30 pixels; the pixel positions in the painter tests rest on that.
QImage render(const EditPainter &painter, int side = 270) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  painter.paint(p, side);
  p.end();
  return image;
}

EditPainter squareWithClue() {
  EditPainter painter;
  painter.groupMap = import::standardBoxMap();
  painter.clues[0] = 8;
  return painter;
}

}  // namespace

TEST(EditPainterTest, SquareCellsTakeTheSchemeAndTheirCluesAndBoxLinesRead) {
  ensureApplication();
  for (const char *scheme : {"earthy", "marine", "classic", "midnight"}) {
    SCOPED_TRACE(scheme);
    SchemeGuard guard(scheme);
    const QImage image = render(squareWithClue());
    image.save(QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/edit_painter_square_%1.png")
                   .arg(QLatin1String(scheme)));
    // (45, 40) lies in the second column and second row, cell 10, which has no clue to cover its
    // background.
    const QColor cell(image.pixel(45, 40));
    EXPECT_EQ(cell, theme::AppTheme::unassignedCell());
    // The clue's ink: the strongest pixel inside the first cell.
    const int s = image.width() / 9;
    // 1.0 is the lowest contrast there is. The loops keep 4 pixels away from the cell's edges, so
    // grid lines cannot pass for the clue's ink.
    double clue = 1.0;
    for (int y = 4; y < s - 4; ++y)
      for (int x = 4; x < s - 4; ++x)
        clue = std::max(clue, theme::contrastRatio(QColor(image.pixel(x, y)), cell));
    EXPECT_GE(clue, 4.5);
    // x 90 is the edge between the third and fourth columns, where two boxes meet.
    EXPECT_GE(theme::contrastRatio(QColor(image.pixel(90, 45)), cell), 3.0);  // a box line
  }
}

TEST(EditPainterTest, IrregularCellsTakeTheirRegionColour) {
  ensureApplication();
  EditPainter painter;
  painter.groupMap = import::standardBoxMap();
  // The middle cell gets no region, so it must show the unassigned colour at (135, 135).
  painter.groupMap[40] = -1;
  painter.colors = std::array<int, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8};
  painter.highlightRegion = 2;
  const QImage image = render(painter);
  const auto palette = theme::AppTheme::groupColors();
  // The sample points are cell centres: (15, 15) is in box 0, (135, 15) in box 1, (15, 135) in box
  // 3 and (195, 105) in box 5.
  EXPECT_EQ(QColor(image.pixel(15, 15)), palette[0]);
  EXPECT_EQ(QColor(image.pixel(135, 15)), palette[1]);
  EXPECT_EQ(QColor(image.pixel(15, 135)), palette[3]);
  EXPECT_EQ(QColor(image.pixel(195, 105)), palette[1]);  // colour 5 wraps to 1
  EXPECT_EQ(QColor(image.pixel(135, 135)), theme::AppTheme::unassignedCell());
  EXPECT_NE(QColor(image.pixel(195, 15)), palette[2]);  // tinted as the picked region
}

TEST(GridBodyTest, PointerKindFromTheDevice) {
  ensureApplication();
  struct Case {
    QInputDevice::DeviceType type;
    QPointingDevice::PointerType pointer;
    PointerKind kind;
  } cases[] = {
      {QInputDevice::DeviceType::Mouse, QPointingDevice::PointerType::Generic, PointerKind::mouse},
      {QInputDevice::DeviceType::TouchPad, QPointingDevice::PointerType::Finger,
       PointerKind::touchpad},
      {QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
       PointerKind::touch},
      {QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen, PointerKind::mouse},
  };
  // A pen counts as a mouse, and a touchpad stays apart from a touch screen although both report a
  // finger.
  for (const Case &c : cases) {
    const QPointingDevice device(QStringLiteral("test"), 1, c.type, c.pointer,
                                 QInputDevice::Capability::Position, 1, 3);
    EXPECT_EQ(pointerKindOf(&device), c.kind);
  }
  // An event without a device is taken as a mouse.
  EXPECT_EQ(pointerKindOf(nullptr), PointerKind::mouse);
}

TEST(GridBodyTest, CellAtClampsToTheGrid) {
  ensureApplication();
  GridBody body;
  body.resize(300, 200);  // grid of 176 at (62, 12): cells of 19.6
  // For (82, 13), 20 / 19.6 gives column 1 and so cell 1; for (63, 33), 21 / 19.6 gives row 1 and
  // so cell 9. Positions outside go to the nearest edge cell: (299, 0) is cell 8.
  struct Case {
    QPointF position;
    int cell;
  } cases[] = {
      {{63, 13}, 0},  {{237, 187}, 80}, {{0, 0}, 0},   {{299, 0}, 8},
      {{0, 199}, 72}, {{150, 100}, 40}, {{82, 13}, 1}, {{63, 33}, 9},
  };
  for (const Case &c : cases) EXPECT_EQ(body.cellAt(c.position), c.cell) << c.position.x();
  EXPECT_EQ(body.cellAt(body.cellCentre(31)), 31);
}

TEST(GridBodyTest, PointerGestures) {
  ensureApplication();
  GridBody body;
  body.resize(282, 282);
  body.show();
  std::vector<std::string> log;
  GridCallbacks callbacks;
  callbacks.onTapCell = [&](int cell, PointerKind kind, QPoint) {
    // Only a mouse is marked in the log, so a wrong pointer kind shows up as a missing word.
    log.push_back("tap " + std::to_string(cell) + (kind == PointerKind::mouse ? " mouse" : ""));
  };
  callbacks.paintCellPan = [&](int cell) { log.push_back("pan " + std::to_string(cell)); };
  callbacks.paintPanEnd = [&] { log.push_back("pan end"); };
  callbacks.onSweepStart = [&](int cell) { log.push_back("sweep " + std::to_string(cell)); };
  callbacks.onSweepExtend = [&](int cell) { log.push_back("extend " + std::to_string(cell)); };
  callbacks.onSweepEnd = [&](QPoint) { log.push_back("sweep end"); };
  body.setCallbacks(callbacks);

  QTest::mousePress(&body, Qt::LeftButton, {}, body.cellCentre(0));
  // The move names no changed button but reports the left one as held, which makes it part of a
  // drag.
  QMouseEvent move(QEvent::MouseMove, body.cellCentre(1), body.mapToGlobal(body.cellCentre(1)),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(&body, &move);
  QTest::mouseRelease(&body, Qt::LeftButton, {}, body.cellCentre(1));
  // A left release reports the end of both gestures although no sweep began, so onSweepEnd must
  // cope with a sweep that never started.
  EXPECT_EQ(log, (std::vector<std::string>{"tap 0 mouse", "pan 1", "pan end", "sweep end"}));

  log.clear();
  QTest::mousePress(&body, Qt::RightButton, {}, body.cellCentre(10));
  QMouseEvent sweep(QEvent::MouseMove, body.cellCentre(11), body.mapToGlobal(body.cellCentre(11)),
                    Qt::NoButton, Qt::RightButton, {});
  QApplication::sendEvent(&body, &sweep);
  QTest::mouseRelease(&body, Qt::RightButton, {}, body.cellCentre(11));
  // The right button neither taps nor paints: its first cell starts the sweep, and no pan end is
  // reported.
  EXPECT_EQ(log, (std::vector<std::string>{"sweep 10", "extend 11", "sweep end"}));

  // A drag whose grab is lost ends as a release does.
  log.clear();
  QTest::mousePress(&body, Qt::LeftButton, {}, body.cellCentre(5));
  QEvent ungrab(QEvent::UngrabMouse);
  QApplication::sendEvent(&body, &ungrab);
  // The pan end comes even though no second cell was painted.
  EXPECT_EQ(log, (std::vector<std::string>{"tap 5 mouse", "pan end", "sweep end"}));
}
