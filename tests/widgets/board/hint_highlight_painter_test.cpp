/*
 * Checks what the hint layer draws over the board: house fills, cell frames, rings, slashes and
 * curved arrows. Most tests paint a hint onto a recording canvas and compare the primitives, first
 * as a string with one letter per kind in drawing order, then by place, width and colour. Two
 * tests work on real pixels instead, one on a plain image and one on a live PuzzleGrid whose layer
 * follows the engine and the settings. The expected coordinates rest on a board of 360 pixels, so
 * changing that size means working out the numbers again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "models/app_settings.h"
#include "puzzle/core/board_geometry.h"
#include "puzzle/core/technique_ids.h"
#include "recording_canvas.h"
#include "theme/app_theme.h"
#include "util/scheduler.h"
#include "widgets/board/cell_geometry.h"
#include "widgets/board/hint_highlight_painter.h"
#include "widgets/board/puzzle_grid.h"

using namespace puzzle;
using namespace recording;
using namespace widgets::detail;

namespace {

// A 360-pixel board: cells of 40, candidate tiles of 12.
constexpr int kSide = 360;
const QSizeF kBoard(kSide, kSide);

// Colours built here are compared through rgba(), which rounds to 8 bits a channel. That way a
// float alpha cannot fail a test by a difference too small to be painted.
QColor alpha(QColor color, double a) {
  color.setAlphaF(static_cast<float>(a));
  return color;
}
QColor red() { return theme::AppTheme::hintRed(); }
QColor blue() { return theme::AppTheme::hintBlue(); }
QColor target() { return theme::AppTheme::hintTarget(); }

// Box groups; the listed cells are givens.
GameCells boxCells(const std::vector<int> &givens = {}) {
  // Cells are numbered row by row, so index 40 is row 4, column 4, counted from zero. A given
  // matters to the painter because an arrow starts at the side of such a cell, not at a candidate.
  GameCells cells;
  for (int i = 0; i < 81; ++i) {
    CellData data;
    data.group = squareGroupOf(i);
    data.row = i / 9;
    data.col = i % 9;
    data.given = std::count(givens.begin(), givens.end(), i) ? 1 : 0;
    cells[static_cast<size_t>(i)] = data;
  }
  return cells;
}

// Copies the technique, so a test may go on changing its own object and wrap it again.
std::shared_ptr<const Hint> technique(HintTechnique t) {
  return std::make_shared<const Hint>(Hint::ofTechnique(std::make_shared<const HintTechnique>(t)));
}

// The arrow count limits how many chain links are drawn; the arrows of eliminations depend on the
// second argument instead. The highlighted candidates get rings of their own.
std::shared_ptr<const ExplanationStep> beat(int arrows, bool eliminations,
                                            std::vector<HintCandidate> highlight = {}) {
  ExplanationStep s;
  s.arrowCount = arrows;
  s.showsEliminations = eliminations;
  s.highlight = std::move(highlight);
  return std::make_shared<const ExplanationStep>(s);
}

// Paints one hint and returns the primitives in drawing order. A null step stands for a hint shown
// without a beat.
std::vector<Primitive> record(const std::shared_ptr<const Hint> &hint, const GameCells &cells,
                              const std::shared_ptr<const ExplanationStep> &step, bool arrows) {
  RecordingCanvas canvas(kSide, kSide);
  QPainter painter(&canvas);
  HintHighlightPainter(hint, cells, step, arrows).paint(painter, kBoard);
  painter.end();
  return canvas.primitives();
}

// The switch has no default, so a compiler can warn when a new kind lacks a letter; a value
// outside the enum gives '?'.
char letter(Kind kind) {
  switch (kind) {
    case Kind::fill: return 'F';
    case Kind::frame: return 'R';
    case Kind::curve: return 'C';
    case Kind::head: return 'H';
    case Kind::ring: return 'O';
    case Kind::line: return 'L';
  }
  return '?';
}

// The kinds drawn, in order, one letter each.
std::string shape(const std::vector<Primitive> &primitives) {
  std::string out;
  for (const Primitive &p : primitives) out += letter(p.kind);
  return out;
}

void expectNear(const QPointF &actual, const QPointF &expected, double within = 0.01) {
  EXPECT_NEAR(actual.x(), expected.x(), within);
  EXPECT_NEAR(actual.y(), expected.y(), within);
}

bool sameColor(const QColor &a, const QColor &b) { return a.rgba() == b.rgba(); }

// A ring with its stroke lies inside the cell, yet rounds its candidate's tile of 12.
void expectRingInCell(const Primitive &ring, int cell) {
  // The recorded bounds follow the middle of the stroke, so half its width is added for the outer
  // edge, and a whole width is taken off the diameter for the clear space inside. A ring of radius
  // 5.7 and stroke 2.6 reaches 7 pixels out, and around 7 at r1c9, centred at (327, 33), it just
  // touches x = 320 and y = 40. Hence the tiny tolerance. Its inner diameter is 8.8, above the 8.4
  // asked for.
  const double half = ring.width / 2;
  const QRectF outer = ring.bounds.adjusted(-half, -half, half, half);
  const QRectF inside = widgets::cellRect(QRectF(QPointF(), kBoard), cell);
  EXPECT_TRUE(inside.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(outer))
      << outer.x() << "," << outer.y() << " " << outer.width();
  EXPECT_GE(ring.bounds.width() - ring.width, 0.7 * 12);
}

// r1c1 = cell 0, named as on screen.
HintCandidate rc(int row, int column, int digit) { return {(row - 1) * 9 + column - 1, digit}; }

// An elimination: 7 erased at r1c9 because of 7 at r1c2; row 1 and box 1.
HintTechnique oneElimination(std::vector<HintCandidate> sources = {rc(1, 2, 7)}) {
  // The id next to forcingNet keeps its links in alternating colours, while forcingNet itself
  // draws them all in blue.
  HintTechnique t;
  t.atom = technique_id::forcingNet + 1;
  t.baseHouses = {{HintHouseType::row, 0}};
  t.steps = {HintStep{std::move(sources), rc(1, 9, 7)}};
  return t;
}

// Arrow ends of a source ring: target ring, slash, source ring, two chevron arms.
constexpr char kArrowWithRings[] = "CHOLOLL";

}  // namespace

class HintPainterTest : public ::testing::Test {
 protected:
  // Static arguments outlive the application that refers to them. A full QApplication is needed
  // because one test shows a real widget.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    fixture::ensureApplication();
  }
};

TEST_F(HintPainterTest, GeometryOfCandidatesAndCellSides) {
  // Digit 1 of r1c1 sits at 1 + 6; digit 9 of r9c9 at 8 * 40 + 1 + 2 * 13 + 6.
  expectNear(smallDigitCenter(kBoard, 0, 1), {7, 7});
  expectNear(smallDigitCenter(kBoard, 80, 9), {353, 353});
  // Digit 5 is the middle tile, 40 + 1 + 13 + 6 = 60, which is also the centre of the cell.
  expectNear(smallDigitCenter(kBoard, 10, 5), {60, 60});

  // The longer of the horizontal and vertical distances picks the side, and a tie goes to the
  // horizontal one. From (60, 60) toward (100, 70) the distances are 40 and 10, so the right side
  // wins; toward (55, 0) they are 5 and 60, so it is the top.
  struct Case {
    QPointF toward;
    QPointF side;
  };
  // Cell r2c2 spans 40..80; its centre is (60, 60).
  const Case cases[] = {
      {{100, 70}, {80, 60}},   // mostly right
      {{10, 50}, {40, 60}},    // mostly left
      {{65, 100}, {60, 80}},   // mostly below
      {{55, 0}, {60, 40}},     // mostly above
      {{100, 100}, {80, 60}},  // tie below right: right side
      {{20, 20}, {40, 60}},    // tie above left: left side
      {{60, 60}, {80, 60}},    // the centre itself: right side
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.toward.x());
    expectNear(cellSideMid(kBoard, 10, c.toward), c.side);
  }
}

TEST_F(HintPainterTest, PainterTable) {
  const GameCells cells = boxCells({1});  // r1c2 is a given
  // Row and box give two fills, the three pattern candidates lie in two cells and give two frames,
  // and the placed cell gives the last one: FFRRR. The chain adds nothing to a placement.
  HintTechnique placement;
  placement.atom = 0;
  placement.baseHouses = {{HintHouseType::row, 0}, {HintHouseType::box, 0}};
  placement.coverHouses = {{HintHouseType::row, 0}};  // repeated: drawn once
  placement.pattern = {rc(1, 2, 3), rc(1, 2, 4), rc(2, 1, 3)};
  placement.placement = rc(1, 1, 3);
  placement.chain = {rc(3, 3, 1), rc(3, 4, 1)};

  HintTechnique erasures = oneElimination({rc(1, 3, 7)});
  erasures.steps.push_back(HintStep{{rc(1, 3, 7)}, rc(2, 9, 7)});

  // Four candidates make three links. The elimination has no source, so it ends as a ring with a
  // slash and no arrow.
  HintTechnique chain;
  chain.atom = technique_id::forcingNet + 1;
  chain.chain = {rc(5, 1, 1), rc(5, 5, 1), rc(9, 5, 1), rc(9, 9, 1)};
  chain.steps = {HintStep{{}, rc(5, 9, 1)}};

  struct Case {
    const char *name;
    std::shared_ptr<const Hint> hint;
    std::shared_ptr<const ExplanationStep> step;
    bool arrows;
    std::string shape;
  };
  const auto mistake = std::make_shared<const Hint>(Hint::ofMistake({40, 0}));
  // A link reads CHOOLL: curve, head, a ring at either end and two chevron arms. An elimination's
  // arrow has one more L after its target ring, the slash, and a given source lacks its ring.
  // Mistakes and placements look the same with and without a beat.
  const Case cases[] = {
      {"mistake", mistake, nullptr, true, "R"},
      {"mistake with a beat", mistake, beat(3, true, {rc(5, 5, 1)}), true, "R"},
      {"placement", technique(placement), nullptr, true, "FFRRR"},
      {"placement with a beat", technique(placement), beat(1, true, {rc(1, 1, 3)}), true, "FFRRR"},
      {"arrows off", technique(erasures), nullptr, false, "FOLOL"},
      {"arrows on", technique(erasures), nullptr, true,
       std::string("F") + kArrowWithRings + kArrowWithRings},
      {"given source", technique(oneElimination()), nullptr, true, "FCHOLLL"},
      {"beat without eliminations", technique(erasures), beat(0, false, {rc(1, 9, 7)}), true, "FO"},
      {"beat with eliminations, arrows off", technique(erasures), beat(0, true, {rc(1, 9, 7)}),
       false, "FOLOLO"},
      {"links limited", technique(chain), beat(2, false), true, "CHOOLLCHOOLL"},
      {"all links, then the unsourced target", technique(chain), nullptr, true,
       "CHOOLLCHOOLLCHOOLLOL"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shape(record(c.hint, cells, c.step, c.arrows)), c.shape);
  }
}

TEST_F(HintPainterTest, FramesHousesAndRingsTakeTheirColoursAndPlaces) {
  const GameCells cells = boxCells();
  {
    const auto mistake =
        record(std::make_shared<const Hint>(Hint::ofMistake({40, 3})), cells, nullptr, true);
    ASSERT_EQ(mistake.size(), 1u);
    EXPECT_TRUE(sameColor(mistake[0].color, red()));
    EXPECT_DOUBLE_EQ(mistake[0].width, 3);
    // Cell 40 spans 160 to 200 both ways, so this frame's path runs 1 pixel inside the cell. The
    // pattern frame below runs 2 inside.
    EXPECT_EQ(mistake[0].bounds, QRectF(161, 161, 38, 38));
  }
  HintTechnique t = oneElimination({rc(1, 3, 7)});
  t.baseHouses = {{HintHouseType::box, 4}, {HintHouseType::col, 4}};
  t.pattern = {rc(5, 5, 1), rc(5, 5, 2)};
  // The beat allows no chain links, yet the elimination's arrow is still drawn, since it depends
  // on the beat showing eliminations.
  const auto drawn = record(technique(t), cells, beat(0, true, {rc(5, 5, 2)}), true);
  // The indexes used below follow from this order, so a different shape has to stop the test
  // before they are read. The two pattern candidates share r5c5 and give one frame.
  ASSERT_EQ(shape(drawn), std::string("FFR") + kArrowWithRings + "O");
  // Box 4 is its nine cell squares; column 4 one strip.
  EXPECT_EQ(drawn[0].rects, 9);
  EXPECT_EQ(drawn[0].bounds, QRectF(120, 120, 120, 120));
  EXPECT_EQ(drawn[1].bounds, QRectF(160, 0, 40, 360));
  EXPECT_TRUE(sameColor(drawn[0].color, alpha(target(), 0.12)));
  EXPECT_EQ(drawn[2].bounds, QRectF(162, 162, 36, 36));
  EXPECT_TRUE(sameColor(drawn[2].color, alpha(target(), 0.45)));
  EXPECT_DOUBLE_EQ(drawn[2].width, 2);
  // The curve runs from 7 at r1c3 to 7 at r1c9 and bows upward, to its left.
  const Primitive &curve = drawn[3];
  expectNear(curve.points[0], smallDigitCenter(kBoard, 2, 7));
  expectNear(curve.points[1], smallDigitCenter(kBoard, 8, 7));
  // Both ends lie at y = 33 and y grows downward, so the bend has to sit above 15.1.
  EXPECT_LT(curve.points[2].y(), curve.points[0].y() - 17.9);  // bend clamped at 18
  EXPECT_TRUE(sameColor(curve.color, alpha(red(), 0.85)));
  EXPECT_DOUBLE_EQ(curve.width, 1.8);
  EXPECT_EQ(curve.cap, Qt::RoundCap);
  EXPECT_TRUE(sameColor(drawn[4].color, red()));
  // Target ring, slash across it, source ring.
  expectNear(drawn[5].center(), smallDigitCenter(kBoard, 8, 7));
  expectRingInCell(drawn[5], 8);
  EXPECT_TRUE(sameColor(drawn[5].color, alpha(red(), 0.4)));
  EXPECT_TRUE(sameColor(drawn[6].color, alpha(red(), 0.65)));
  expectNear(drawn[7].center(), smallDigitCenter(kBoard, 2, 7));
  // The beat's amber ring.
  const Primitive &amber = drawn.back();
  expectNear(amber.center(), smallDigitCenter(kBoard, 40, 2));
  expectRingInCell(amber, 40);
  EXPECT_EQ(amber.color.rgba(), 0xFFFFB300u);
  EXPECT_DOUBLE_EQ(amber.width, 2.4);
}

TEST_F(HintPainterTest, GivenSourceStartsAtItsSideFacingTheTarget) {
  const GameCells cells = boxCells({1});
  // With the source cell given, the curve leaves from the middle of the right side, (80, 20),
  // instead of digit 7's tile. The apex then lies 0.15 * 12 = 1.8 pixels along the straight line
  // to the target at (327, 33).
  const auto drawn = record(technique(oneElimination({rc(1, 2, 7)})), cells, nullptr, true);
  ASSERT_EQ(shape(drawn), "FCHOLLL");
  // r1c2 spans 40..80; the target lies to the right.
  expectNear(drawn[1].points[0], {80, 20});
  // No ring at the start; the chevron's apex is a quarter arm from it.
  expectNear(drawn[5].points[0],
             QPointF(80, 20) + 0.15 * 12 * (smallDigitCenter(kBoard, 8, 7) - QPointF(80, 20)) /
                                   std::hypot(smallDigitCenter(kBoard, 8, 7).x() - 80,
                                              smallDigitCenter(kBoard, 8, 7).y() - 20));
}

TEST_F(HintPainterTest, ChainLinkColours) {
  HintTechnique chain;
  chain.atom = technique_id::forcingNet + 1;
  chain.chain = {rc(5, 1, 1), rc(5, 5, 1), rc(9, 5, 1), rc(9, 9, 1)};
  chain.steps = {HintStep{{rc(9, 9, 1)}, rc(5, 9, 1)}};
  HintTechnique net = chain;
  net.atom = technique_id::forcingNet;
  // Keeps only the curves, in drawing order, since heads, rings and chevrons would blur the
  // sequence of link colours.
  const auto curves = [](const std::vector<Primitive> &drawn) {
    std::vector<QRgb> out;
    for (const Primitive &p : drawn) {
      if (p.kind == Kind::curve) out.push_back(p.color.rgba());
    }
    return out;
  };
  const QRgb b = alpha(blue(), 0.85).rgba(), r = alpha(red(), 0.85).rgba();
  // Three links, then the elimination's own red arrow.
  EXPECT_EQ(curves(record(technique(chain), boxCells(), nullptr, true)),
            (std::vector<QRgb>{b, r, b, r}));
  EXPECT_EQ(curves(record(technique(net), boxCells(), nullptr, true)),
            (std::vector<QRgb>{b, b, b, r}));
}

TEST_F(HintPainterTest, AnEliminationWithoutAnotherSourceStillShowsItsTarget) {
  // A source equal to the target would give an arrow of no length, so it is treated like no source
  // at all. The lone ring is drawn stronger than one at an arrow's end: alpha 0.9 against 0.4.
  for (const auto &sources : {std::vector<HintCandidate>{}, std::vector{rc(1, 9, 7)}}) {
    SCOPED_TRACE(sources.size());
    const auto drawn = record(technique(oneElimination(sources)), boxCells(), nullptr, true);
    ASSERT_EQ(shape(drawn), "FOL");
    expectNear(drawn[1].center(), smallDigitCenter(kBoard, 8, 7));
    expectRingInCell(drawn[1], 8);
    EXPECT_TRUE(sameColor(drawn[1].color, alpha(red(), 0.9)));
    EXPECT_DOUBLE_EQ(drawn[1].width, 2.6);
  }
}

TEST_F(HintPainterTest, CloseEndsKeepRingsAndLoseTheCurve) {
  RecordingCanvas canvas(kSide, kSide);
  QPainter painter(&canvas);
  // At 1.5 pixels apart drawArrow draws nothing, while at 2 pixels it draws its curve and head.
  // The ends are drawn by a separate call and appear at either distance.
  const QPointF p0(100, 100), p1(101.5, 100);
  drawArrow(painter, p0, p1, QPen(Qt::red), QBrush(Qt::red));
  drawArrowEnds(painter, p0, p1, Qt::red, true, 12, true);
  drawArrow(painter, p0, p0 + QPointF(2, 0), QPen(Qt::red), QBrush(Qt::red));
  painter.end();
  // The ring, slash, source ring and chevron of the close pair; then a 2-pixel arrow.
  EXPECT_EQ(shape(canvas.primitives()), "OLOLLCH");
}

TEST_F(HintPainterTest, CellsAndDigitsOutOfRangeAreSkipped) {
  HintTechnique t;
  t.atom = 1;
  // Houses run from 0 to 8, cells from 0 to 80 and digits from 1 to 9. Every entry here breaks one
  // of these ranges, apart from chain candidate {4, 1}, whose only link starts at the invalid
  // digit 10, and is skipped for it. The result must be an empty drawing, not a read outside the
  // cells.
  t.baseHouses = {{HintHouseType::row, 9}, {HintHouseType::box, 12}};
  t.pattern = {{81, 1}, {-1, 1}};
  t.chain = {{-5, 1}, {3, 10}, {4, 1}};
  t.steps = {HintStep{{{90, 2}, {3, 0}}, {100, 1}}, HintStep{{{200, 1}}, {5, 0}}};
  EXPECT_EQ(shape(record(technique(t), boxCells(), beat(3, true, {{81, 1}, {0, 0}}), true)), "");
  const auto mistake = std::make_shared<const Hint>(Hint::ofMistake({81, 0}));
  EXPECT_EQ(shape(record(mistake, boxCells(), nullptr, true)), "");
}

TEST_F(HintPainterTest, RepaintOnlyForAnotherHintStepOrArrowSetting) {
  const GameCells cells = boxCells();
  const auto hint = technique(oneElimination());
  // Equal in content but another object. Hints and steps are compared by identity, so a caller
  // that passes a fresh copy each time causes a repaint each time. Changed cells alone do not
  // count as a difference.
  const auto equalHint = std::make_shared<const Hint>(*hint);
  const auto step = beat(1, true);
  const auto equalStep = std::make_shared<const ExplanationStep>(*step);
  const HintHighlightPainter old(hint, cells, step, true);
  const GameCells otherCells = boxCells({3});
  EXPECT_FALSE(HintHighlightPainter(hint, otherCells, step, true).differsFrom(old));
  EXPECT_TRUE(HintHighlightPainter(equalHint, cells, step, true).differsFrom(old));
  EXPECT_TRUE(HintHighlightPainter(hint, cells, equalStep, true).differsFrom(old));
  EXPECT_TRUE(HintHighlightPainter(hint, cells, nullptr, true).differsFrom(old));
  EXPECT_TRUE(HintHighlightPainter(hint, cells, step, false).differsFrom(old));
}

TEST_F(HintPainterTest, RenderedRingSitsOnTheCandidateAndOverlapsDarken) {
  QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  HintTechnique t = oneElimination({});
  t.baseHouses = {{HintHouseType::row, 4}, {HintHouseType::col, 4}};
  {
    // The inner scope ends the painter before the image's pixels are read.
    QPainter painter(&image);
    HintHighlightPainter(technique(t), boxCells(), nullptr, false).paint(painter, kBoard);
  }
  // The slashed ring around 7 at r1c9 (radius 5.7, kept inside the cell): ink on the ring
  // left and right of its centre, none inside off the slash.
  const QPointF c = smallDigitCenter(kBoard, 8, 7);
  // Two channels are tested because red ink on white can leave the red channel almost full while
  // green drops clearly.
  const auto inked = [&](double x, double y) {
    return qRed(image.pixel(static_cast<int>(x), static_cast<int>(y))) < 250 ||
           qGreen(image.pixel(static_cast<int>(x), static_cast<int>(y))) < 200;
  };
  EXPECT_TRUE(inked(c.x() - 5.7, c.y()));
  EXPECT_TRUE(inked(c.x() + 5.7, c.y()));
  EXPECT_TRUE(inked(c.x(), c.y() - 5.7));
  EXPECT_FALSE(inked(c.x() + 2, c.y() - 2));
  // r5c5 lies in both houses; r5c1 in one; r1c1 in none.
  const int both = qRed(image.pixel(180, 180)), one = qRed(image.pixel(20, 180)),
            none = qRed(image.pixel(20, 20));
  EXPECT_LT(both, one);
  EXPECT_LT(one, none);
}

namespace {

// The centre of the pixels that differ between two renders inside an area.
std::optional<QPointF> inkCentre(const QImage &a, const QImage &b, const QRect &area) {
  // Averages pixel centres, hence the added 0.5; QRect's bottom and right are inclusive, hence the
  // <=. Without a single differing pixel there is no centre, and returning early avoids dividing
  // by zero.
  double x = 0, y = 0;
  int n = 0;
  for (int j = area.top(); j <= area.bottom(); ++j) {
    for (int i = area.left(); i <= area.right(); ++i) {
      if (a.pixel(i, j) != b.pixel(i, j)) {
        x += i + 0.5;
        y += j + 0.5;
        ++n;
      }
    }
  }
  if (n == 0) return std::nullopt;
  return QPointF(x / n, y / n);
}

}  // namespace

TEST_F(HintPainterTest, OnTheRealBoardTheRingSitsOnTheDrawnCandidate) {
  // Cell r2c2 of the classic puzzle shows candidates 2, 5 and 7; the hint erases the 5.
  PuzzleEngine engine;
  // Bit d of the mask stands for digit d.
  const int shown = 1 << 2 | 1 << 5 | 1 << 7;
  fixture::GameBuilder().candidates(10, shown).loadInto(engine);
  QTemporaryDir folder;
  models::AppSettings settings(folder.path());
  util::ManualScheduler clock;
  // The grid gets the engine, settings and clock by reference or pointer. They are declared before
  // it, so they are destroyed after it.
  widgets::PuzzleGrid grid(engine, &settings, clock);
  widgets::attachHintLayer(grid, engine, &settings);
  grid.resize(454, 454);
  grid.show();
  QCoreApplication::processEvents();
  const QImage plain = grid.grab().toImage();
  // The same board without the 5.
  fixture::GameBuilder().candidates(10, shown & ~(1 << 5)).loadInto(engine);
  QCoreApplication::processEvents();
  // This is the board with candidate 5 taken away, whatever the name suggests. Compared with the
  // first image it isolates the ink of the 5, and compared with the next one it isolates the ring.
  const QImage without2 = grid.grab().toImage();

  HintTechnique t;
  t.atom = 34;
  // No houses and no pattern, so inside cell 10 the hint adds just the ring around the 5 and its
  // slash.
  t.steps = {HintStep{{{11, 5}}, {10, 5}}};
  engine.showHint(technique(t));
  QCoreApplication::processEvents();
  const QImage ringed = grid.grab().toImage();

  const QRectF cell = widgets::cellRect(grid.cellsFrame(), 10);
  // Inside the cell's lines, which a hint draws darker.
  const QRect around = cell.toAlignedRect().adjusted(3, 3, -3, -3);
  const auto digit = inkCentre(plain, without2, around);
  const auto ring = inkCentre(without2, ringed, around);
  // Both centres are dereferenced below, so an area without any change has to stop the test here.
  ASSERT_TRUE(digit && ring);
  EXPECT_NEAR(digit->x(), ring->x(), 1.5);
  EXPECT_NEAR(digit->y(), ring->y(), 1.5);
  expectNear(*ring, widgets::candidateCentre(cell, 5), 1.0);

  // The arrow setting alone repaints the layer: a slashed ring turns into an arrow's ends.
  settings.setHintArrows(true);
  QCoreApplication::processEvents();
  const QImage arrowed = grid.grab().toImage();
  EXPECT_NE(arrowed, ringed);
  // So does a beat, and its going.
  ExplanationStep ringing;
  // This ring lies in the middle cell, far from cell 10, which is why whole images are compared
  // from here on.
  ringing.highlight = {{40, 5}};
  engine.setExplainStep(std::make_shared<const ExplanationStep>(ringing));
  QCoreApplication::processEvents();
  const QImage beat = grid.grab().toImage();
  EXPECT_NE(beat, arrowed);
  engine.setExplainStep(nullptr);
  QCoreApplication::processEvents();
  // Clearing the beat has to bring back the earlier picture exactly, with no trace of its ring.
  EXPECT_EQ(grid.grab().toImage(), arrowed);
  engine.dispose();
}

TEST_F(HintPainterTest, APlacementStrikesTheEliminationsItNeeds) {
  // 7 at r1c2 once 4 and 8 leave that cell; a premise elsewhere only led there.
  HintTechnique single;
  single.atom = technique_id::nakedSingle;
  single.placement = rc(1, 2, 7);
  single.chain = {rc(5, 5, 3), rc(1, 2, 4), rc(1, 2, 8)};
  // The struck rings come from this list and not from the chain, so the premise at r5c5 gets no
  // ring.
  single.neededEliminations = {rc(1, 2, 4), rc(1, 2, 8)};
  // The rings do not depend on the arrow setting, so both values must give the same shape.
  for (const bool arrows : {false, true}) {
    SCOPED_TRACE(arrows);
    const auto drawn = record(technique(single), boxCells(), nullptr, arrows);
    ASSERT_EQ(shape(drawn), "ROLOL");  // the target's frame, then two struck rings
    expectNear(drawn[1].center(), smallDigitCenter(kBoard, 1, 4));
    expectNear(drawn[3].center(), smallDigitCenter(kBoard, 1, 8));
    EXPECT_TRUE(sameColor(drawn[1].color, alpha(red(), 0.9)));
  }
  // The chain still names 4 and 8 at r1c2, but with the list empty only the frame of the placed
  // cell is left.
  single.neededEliminations.clear();
  EXPECT_EQ(shape(record(technique(single), boxCells(), nullptr, true)), "R");
}
