/*
 * Tests the puzzle board by clicking its cells, changing the engine beneath it and reading back
 * pixels of the grabbed picture. The fixture loads a game into a real engine, builds a board of
 * fixed size on it and lets posted events arrive, so pixel positions can be worked out from the
 * cell geometry. Flips run on a manual clock that the tests move. The colour scheme is shared by
 * the whole process, so it is reset around every test, and the board is always destroyed before
 * its engine is disposed. Some tests also save pictures for looking at.
 */
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "game_fixture.h"
#include "import/importer.h"
#include "models/app_settings.h"
#include "puzzle/core/puzzle_line.h"
#include "puzzle/game/puzzle_engine.h"
#include "sample_puzzles.h"
#include "theme/app_theme.h"
#include "util/scheduler.h"
#include "widgets/board/cell_geometry.h"
#include "widgets/board/cell_widget.h"
#include "widgets/board/puzzle_grid.h"

using namespace puzzle;
using namespace widgets;
using namespace std::chrono_literals;

namespace {

// The arguments are static because QApplication refers to them until it ends. Making it first
// gives the process an application that can carry widgets.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "grivelle_board_test";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  fixture::ensureApplication();
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
 public:
  int count = 0;
  // Watches the widget and its direct children; anything nested deeper is not counted. A child
  // that is no widget does no harm, as it gets no paint events.
  void watch(QWidget *w) {
    w->installEventFilter(this);
    for (QObject *child : w->children()) child->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) ++count;
    // Returning false passes the event on, so the watched widgets paint as usual.
    return false;
  }
};

// A real engine and board at 454 x 454: a 2-pixel border around cells of 50 pixels.
class BoardTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite and so before any widget is made.
  static void SetUpTestSuite() { ensureApplication(); }

  void SetUp() override { theme::AppTheme::select(u"earthy"); }
  // The board refers to the engine and goes first. The scheme is put back because a test may have
  // left another one selected.
  void TearDown() override {
    board.reset();
    engine.dispose();
    theme::AppTheme::select(u"earthy");
  }

  // May be called again within a test: the game is loaded into the same engine and a new board
  // takes the old one's place, so references to the earlier board no longer hold.
  PuzzleGrid &makeBoard(const fixture::GameBuilder &game = fixture::GameBuilder()) {
    game.loadInto(engine);
    return showBoard();
  }

  // Builds the board on whatever the engine holds, even no game. Tests that set colours after
  // loading call this directly, since makeBoard() would load the game again.
  PuzzleGrid &showBoard() {
    // Without settings of its own, the board depends on the widgets above it for them; here there
    // are none.
    board = std::make_unique<PuzzleGrid>(engine, nullptr, clock);
    board->resize(454, 454);
    board->show();
    // Delivers the show events and the engine's posted notifications, so the test starts from a
    // settled board.
    QCoreApplication::processEvents();
    return *board;
  }

  // Gives an irregular puzzle its proper colouring.
  void colourGroups(const fixture::GameBuilder &game, std::string_view line) {
    // Loads the game itself, so the board is to be built afterwards with showBoard(). A puzzle
    // without irregular groups keeps the colours from loading.
    game.loadInto(engine);
    const PuzzleLine parsed = fixtures::line(line);
    if (!parsed.irregular) return;
    std::vector<int32_t> groups(parsed.groups.begin(), parsed.groups.end());
    engine.restoreColorMap(import::colorMapFromGroupMap(groups));
  }

  // grab() paints the widget anew into an image, so a change shows without waiting for a repaint
  // on screen.
  QImage shot() { return board->grab().toImage(); }

  // In the board's own coordinates, which are also those of the grabbed picture. Cell 2 starts at
  // (102, 2), so the point near its corner is (108, 8).
  QRectF cell(int index) const { return cellRect(board->cellsFrame(), index); }
  // A point inside a cell, away from its edges and its digit.
  QPoint nearCorner(int index) const { return (cell(index).topLeft() + QPointF(6, 6)).toPoint(); }

  void save(const QImage &image, const QString &name) {
    const QString dir = QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/screenshots");
    QDir().mkpath(dir);
    image.save(dir + "/" + name + ".png");
  }

  util::ManualScheduler clock;
  PuzzleEngine engine;
  std::unique_ptr<PuzzleGrid> board;
};

QColor groupColor(int index) { return theme::AppTheme::groupColors()[static_cast<size_t>(index)]; }

// Counts pixels whose red, green and blue differences add up to at most the tolerance, which takes
// in the softened edges of glyphs. Differences of 10, 20 and 10 make 40 and count; one more does
// not.
int pixelsNear(const QImage &image, const QRectF &area, const QColor &color, int tolerance = 40) {
  int count = 0;
  // The area is widened to whole pixels and cut to the image, so no pixel outside is read. QRect's
  // bottom and right are inclusive, hence the loops' <=, and an empty area gives 0.
  const QRect r = area.toAlignedRect() & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
              std::abs(c.blue() - color.blue()) <=
          tolerance)
        ++count;
    }
  }
  return count;
}

TEST_F(BoardTest, TapsSelectThenSwitchTheSelectedCellWithEitherButton) {
  PuzzleGrid &grid = makeBoard();
  // Records each signal with its argument, so the count at the end shows that every click was
  // reported once, whichever button made it.
  QSignalSpy taps(&grid, &PuzzleGrid::cellTapped);
  QTest::mouseClick(grid.cell(2), Qt::LeftButton);
  EXPECT_EQ(engine.selectedCell(), 2);
  // The first tap selects and leaves the display mode alone; only a tap on the cell already
  // selected switches it.
  EXPECT_FALSE(engine.cell(2)->smallMode);
  EXPECT_TRUE(grid.cell(2)->hasSelectedTap());
  EXPECT_FALSE(grid.cell(3)->hasSelectedTap());
  QTest::mouseClick(grid.cell(2), Qt::LeftButton);
  EXPECT_TRUE(engine.cell(2)->smallMode);

  // The right button on another cell only selects it, on the selected cell it switches.
  QTest::mouseClick(grid.cell(30), Qt::RightButton);
  EXPECT_EQ(engine.selectedCell(), 30);
  EXPECT_FALSE(engine.cell(30)->smallMode);
  QTest::mouseClick(grid.cell(30), Qt::RightButton);
  EXPECT_TRUE(engine.cell(30)->smallMode);
  EXPECT_EQ(engine.selectedCell(), 30);

  // Fatal, because the next line reads the fourth entry.
  ASSERT_EQ(taps.count(), 4);
  EXPECT_EQ(taps.at(3).at(0).toInt(), 30);
}

TEST_F(BoardTest, ATapInTouchModeAnswersASingleOnlyInThatMode) {
  // Cell 2 shows 1, 2 and 4; two are erased after the load, leaving its solution 4.
  const auto game = fixture::GameBuilder().candidates(2, 0b10110, true).erase(2, 1).erase(2, 2);
  // Each round loads the game again, so a digit answered in one round cannot leak into the next.
  for (const AutoAnswerMode mode : {AutoAnswerMode::none, AutoAnswerMode::touch}) {
    PuzzleGrid &grid = makeBoard(game);
    engine.setAutoAnswerMode(mode);
    QTest::mouseClick(grid.cell(2), Qt::LeftButton);
    // 0 means that the tap entered no digit. In touch mode the one candidate left, 4, is entered
    // by the same tap that selects the cell.
    EXPECT_EQ(engine.cell(2)->userDigit, mode == AutoAnswerMode::touch ? 4 : 0);
  }
}

TEST_F(BoardTest, ATickRepaintsNothingButASelectionDoes) {
  makeBoard();
  // Paints still due from showing the board are done before the counter starts, otherwise they
  // would be counted against the tick.
  QCoreApplication::processEvents();
  PaintCounter paints;
  paints.watch(board.get());
  engine.tickSecond();
  engine.tickSecond();
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.count, 0);
  // The counterpart that proves the counter works: without it, a filter that saw nothing would
  // also pass the check for zero.
  engine.selectCell(40);
  QCoreApplication::processEvents();
  EXPECT_GT(paints.count, 0);
}

// Covers one turn of 500 ms: 160 ms is about a third, 250 ms the middle, 490 ms still within it
// and 520 ms past its end.
TEST_F(BoardTest, SwitchingTheDisplayTurnsTheCellOverItsDuration) {
  PuzzleGrid &grid = makeBoard();
  grid.setFlipDuration(500ms);
  engine.selectCell(2);
  engine.toggleSmallMode(2);  // cell 2 has no candidates: the checkerboard
  CellWidget &c = *grid.cell(2);
  EXPECT_TRUE(c.flipRunning());
  // The cell reports its new face from the start of the turn, not from the halfway point.
  EXPECT_TRUE(c.showsCandidates());
  clock.advance(160ms);
  save(shot(), "board_flip_third");
  // Halfway the face stands edge-on: the cell shows the frame colour behind it.
  clock.advance(90ms);
  // The tolerance of 0.04 is 20 ms of the 500, which leaves room for a value that moves in frames.
  EXPECT_NEAR(c.flipValue(), 0.5, 0.04);
  const QImage half = shot();
  save(half, "board_flip_halfway");
  EXPECT_EQ(half.pixelColor(nearCorner(2)), theme::AppTheme::groupBorder());
  clock.advance(240ms);
  EXPECT_TRUE(c.flipRunning());
  clock.advance(30ms);
  EXPECT_FALSE(c.flipRunning());
  // The value rests at exactly 1 although the clock ran 20 ms over.
  EXPECT_EQ(c.flipValue(), 1.0);
  EXPECT_EQ(shot().pixelColor(nearCorner(2)), theme::AppTheme::checkerLight());
}

// Two cases without a turn: a display switched while no duration is set, and a face that changes
// because another game was loaded, even with a duration set.
TEST_F(BoardTest, NoTurnWithoutADurationOrForANewPuzzle) {
  PuzzleGrid &grid = makeBoard(fixture::GameBuilder().candidates(20, 0b110, true));
  EXPECT_TRUE(grid.cell(20)->showsCandidates());
  engine.toggleSmallMode(30);
  EXPECT_FALSE(grid.cell(30)->flipRunning());
  EXPECT_TRUE(grid.cell(30)->showsCandidates());

  grid.setFlipDuration(500ms);
  fixture::GameBuilder().loadInto(engine);  // cell 20 now shows its digit face
  EXPECT_FALSE(grid.cell(20)->showsCandidates());
  EXPECT_FALSE(grid.cell(20)->flipRunning());
  // Nothing is waiting on the clock, so no turn was started for any cell.
  EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(BoardTest, CellsTakeTheirGroupsColourAndAMissingEntryGivesColourZero) {
  // Cells 1, 7, 4 and 2 lie in groups 0, 1, 2 and 4.
  fixture::GameBuilder game(fixtures::kIrregularLine);
  game.loadInto(engine);
  // The map is indexed by group and holds three entries: groups 0, 1 and 2 read 1, 2 and 7, while
  // group 4 lies beyond its end.
  engine.restoreColorMap({1, 2, 7});
  showBoard();
  const QImage image = shot();
  EXPECT_EQ(image.pixelColor(nearCorner(1)), groupColor(1));
  EXPECT_EQ(image.pixelColor(nearCorner(7)), groupColor(2));
  EXPECT_EQ(image.pixelColor(nearCorner(4)), groupColor(3));  // 7 clamped to 3
  EXPECT_EQ(image.pixelColor(nearCorner(2)), groupColor(0));  // past the map
  EXPECT_EQ(engine.colorMap(), (std::vector<int>{1, 2, 7}));  // the stored map is kept
}

// Counts both colours in both cells, so a digit drawn twice or in a blend would show. Cell 2 holds
// 9 and must change over completely; cell 3 is right and must not change at all.
TEST_F(BoardTest, AWrongDigitShowsInTheErrorColourOnlyUnderTheCheck) {
  // Cell 2's solution is 4, cell 3's 6.
  PuzzleGrid &grid = makeBoard(fixture::GameBuilder().digit(2, 9).digit(3, 6));
  const QColor error = theme::AppTheme::errorText(), user = theme::AppTheme::userText();
  QImage image = shot();
  EXPECT_EQ(pixelsNear(image, cell(2), error), 0);
  EXPECT_GT(pixelsNear(image, cell(2), user), 20);
  // Switched on the live board, without building it anew.
  engine.setCheckAnswer(true);
  image = shot();
  save(image, "board_square_check");
  EXPECT_GT(pixelsNear(image, cell(2), error), 20);
  EXPECT_EQ(pixelsNear(image, cell(2), user), 0);
  EXPECT_EQ(pixelsNear(image, cell(3), error), 0);  // the right digit stays
  EXPECT_GT(pixelsNear(image, cell(3), user), 20);
  (void)grid;
}

TEST_F(BoardTest, ACellWithoutCandidatesShowsTheCheckerboard) {
  // An empty mask leaves cell 2 with nothing to list. In cell 3 the mask 0b10010 has bits 1 and 4
  // set, so tile 1 carries a digit and tile 2 stays blank.
  makeBoard(fixture::GameBuilder().candidates(2, 0, true).candidates(3, 0b10010, true));
  const QImage image = shot();
  EXPECT_EQ(image.pixelColor(candidateCentre(cell(2), 1).toPoint()),
            theme::AppTheme::checkerLight());
  EXPECT_EQ(image.pixelColor(candidateCentre(cell(2), 2).toPoint()),
            theme::AppTheme::checkerDark());
  EXPECT_EQ(image.pixelColor(candidateCentre(cell(2), 5).toPoint()),
            theme::AppTheme::checkerLight());
  EXPECT_GT(pixelsNear(image, candidateTile(cell(3), 1), theme::AppTheme::pencilText()), 3);
  EXPECT_EQ(pixelsNear(image, candidateTile(cell(3), 2), theme::AppTheme::pencilText()), 0);
}

// Lightness of the pixel on the vertical edge left of column `col` in row 0.
int edgeLightness(const QImage &image, const QRectF &frame, int col) {
  // With 50-pixel cells, column 3 gives x = 2 + 150 = 152, and y is 27, halfway down the first
  // row. At 40 pixels a cell the row reaches from 2 to 42, so the same y still falls inside it.
  const double x = frame.left() + col * frame.width() / 9;
  return image.pixelColor(static_cast<int>(x), static_cast<int>(frame.top() + 25)).lightness();
}

TEST_F(BoardTest, GroupLinesFollowTheGroupsOfEachNewPuzzle) {
  // Cells 1 and 2 lie in one box but in two groups of the irregular puzzle.
  fixture::GameBuilder irregular(fixtures::kIrregularLine);
  irregular.loadInto(engine);
  showBoard();
  const int thick = edgeLightness(shot(), board->cellsFrame(), 2);
  // Only the engine gets a new game and the board stays the same, so the lines have to follow the
  // load by themselves. A darker pixel means a thicker line.
  fixture::GameBuilder().loadInto(engine);
  const int thin = edgeLightness(shot(), board->cellsFrame(), 2);
  EXPECT_GT(thin, thick + 40);
  // Between boxes the line stays thick.
  EXPECT_LT(edgeLightness(shot(), board->cellsFrame(), 3), thick + 10);
  // A new size lays the lines out anew: 40-pixel cells put that line at 122, not 152.
  board->resize(364, 364);
  const QImage smaller = shot();
  EXPECT_LT(edgeLightness(smaller, board->cellsFrame(), 3), thick + 10);
  // After the resize, x = 152 lies inside column 3, which now runs from 122 to 162; a line left at
  // its old place would be dark here.
  EXPECT_GT(smaller.pixelColor(152, 27).lightness(), thick + 40);
}

// Every line between two cells, thin or thick, shows a pixel that stands 3:1 off both cells,
// with a cell selected (its neighbours plain, the others dimmed) in every scheme.
TEST_F(BoardTest, LinesBetweenCellsStandOffBothCellsInEveryScheme) {
  for (const char *scheme : {"earthy", "marine", "classic", "midnight"}) {
    theme::AppTheme::select(QString::fromLatin1(scheme));
    makeBoard();
    engine.selectCell(40);
    QCoreApplication::processEvents();
    const QImage image = shot();
    // 21 is the largest possible contrast ratio, black on white, so the first pair compared can
    // only lower it.
    double weakest = 21;
    int at = -1;
    for (int i = 0; i < 81; ++i) {
      // The last column has no cell to its right, and the pairs next to the selected cell 40 are
      // left out.
      if (i % 9 == 8 || i == 40 || i == 41 || i == 39) continue;
      const QRectF left = cell(i);
      const QColor a = image.pixelColor(nearCorner(i));
      const QColor b = image.pixelColor(nearCorner(i + 1));
      double best = 1;
      // Looks at five pixels across the edge, so the check does not depend on which of them a thin
      // line falls on.
      for (int dx = -2; dx <= 2; ++dx) {
        const QColor line = image.pixelColor(static_cast<int>(left.right()) + dx,
                                             static_cast<int>(left.center().y()) + 8);
        // A pixel is worth its weaker contrast of the two: 4 against one cell and 2.5 against the
        // other counts as 2.5, which would miss the limit of 3. The best pixel then speaks for the
        // line.
        best = std::max(best, std::min(theme::contrastRatio(line, a), theme::contrastRatio(line, b)));
      }
      if (best < weakest) {
        weakest = best;
        at = i;
      }
    }
    EXPECT_GE(weakest, 3.0) << scheme << ": the line right of cell " << at;
    // The board goes before the next round selects another scheme, so no old board has to follow
    // the change.
    board.reset();
  }
}

// Nothing is loaded, so there are no groups to compare. The line left of column 1, thin in a
// classic game, is dark here as well.
TEST_F(BoardTest, WithoutAGameTheBoardShowsItsBackgroundAndThickLines) {
  showBoard();
  const QImage image = shot();
  EXPECT_EQ(image.pixelColor(nearCorner(0)), theme::AppTheme::bg());
  // Column 1 of the picture lies in the 2-pixel border at the left edge.
  EXPECT_EQ(image.pixelColor(1, 200), theme::AppTheme::groupBorder());
  EXPECT_LT(edgeLightness(image, board->cellsFrame(), 1), theme::AppTheme::bg().lightness() - 60);
}

TEST_F(BoardTest, XPuzzlesCarryTheDiagonalBands) {
  for (const bool x : {true, false}) {
    fixture::GameBuilder game(x ? fixtures::kXLine : fixtures::kSquareLine);
    game.loadInto(engine);
    showBoard();
    const QImage image = shot();
    const QRectF c = cell(10);  // on the falling diagonal, empty in both
    // Taken 6 pixels below the middle. The band runs through the centre of a diagonal cell but not
    // through its upper right corner, so the two points differ only in an X puzzle.
    const QColor centre = image.pixelColor(c.center().toPoint() + QPoint(0, 6));
    const QColor corner = image.pixelColor((c.topRight() + QPointF(-6, 6)).toPoint());
    EXPECT_EQ(centre != corner, x);
  }
}

TEST_F(BoardTest, TheTopLayerIsDrawnInsideTheBorderOverTheCells) {
  PuzzleGrid &grid = makeBoard();
  QRectF seen;
  // The painter notes the frame it is given and runs during the next grab, so seen is filled only
  // after shot().
  grid.setOverlayPainter([&](QPainter &p, const QRectF &frame) {
    seen = frame;
    p.fillRect(QRectF(frame.topLeft(), QSizeF(frame.width(), 30)), Qt::magenta);
    // Reaches 10 pixels past the frame on both sides: with a frame from 2 to 452 that is -8 to
    // 462. Unclipped, it would colour the border at x = 0 and x = 453, which is read below at y =
    // 300.
    p.fillRect(frame.adjusted(-10, 100, 10, 110), Qt::green);  // clipped to the frame
  });
  const QImage image = shot();
  EXPECT_EQ(seen.size(), grid.cellsFrame().size());
  EXPECT_EQ(image.pixelColor(nearCorner(3)), QColor(Qt::magenta));
  EXPECT_EQ(image.pixelColor(0, 300), theme::AppTheme::groupBorder());
  EXPECT_EQ(image.pixelColor(453, 300), theme::AppTheme::groupBorder());
  // Taps still reach the cells beneath.
  QTest::mouseClick(grid.cell(3), Qt::LeftButton);
  EXPECT_EQ(engine.selectedCell(), 3);
  // An empty painter removes the layer. It also drops the reference to seen, which ends with this
  // test while the board lives on until the teardown.
  grid.setOverlayPainter({});
  EXPECT_NE(shot().pixelColor(nearCorner(3)), QColor(Qt::magenta));
}

TEST_F(BoardTest, TheSettingsOfTheAppWideObjectsAboveTheBoardTurnHighlightingOff) {
  fixture::AppFixture app;
  fixture::GameBuilder().loadInto(engine);
  engine.setHighlightedDigit(5);
  // One board made inside the window, one placed there afterwards.
  PuzzleGrid inside(engine, nullptr, clock, &app.window());
  PuzzleGrid placed(engine, nullptr, clock);
  // The second board has no parent while it is built, so it has to look for the settings again
  // when it is moved under the window.
  placed.setParent(&app.window());
  for (PuzzleGrid *grid : {&inside, &placed}) EXPECT_TRUE(grid->cell(0)->view().flags.isSameDigit);
  app.scope().settings().setCellHighlighting(false);
  for (PuzzleGrid *grid : {&inside, &placed}) {
    EXPECT_FALSE(grid->cell(0)->view().flags.isSameDigit);
    // With highlighting off, cell 0 has the same background as its neighbour, so the flag and the
    // colour agree.
    EXPECT_EQ(grid->cell(0)->view().background, grid->cell(1)->view().background);
  }
}

TEST_F(BoardTest, ASchemeChangeRepaintsWithTheNewColours) {
  makeBoard();
  const QColor earthy = shot().pixelColor(nearCorner(2));
  // Selected while the board is showing; the board is not rebuilt and has to pick up the new
  // colours itself.
  theme::AppTheme::select(u"midnight");
  QCoreApplication::processEvents();
  const QColor midnight = shot().pixelColor(nearCorner(2));
  EXPECT_NE(earthy, midnight);
  EXPECT_EQ(midnight, groupColor(0));  // box 0, index 0 on a square map
}

TEST_F(BoardTest, Screenshots) {
  struct Shot {
    QString name;
    std::string_view line;
    QString scheme;
  };
  // Pairs each kind of puzzle with a different scheme, so four rounds show all of both.
  for (const Shot &s : {Shot{"square", fixture::kClassicPuzzle, "earthy"},
                        Shot{"irregular", fixtures::kIrregularLine, "marine"},
                        Shot{"x", fixtures::kXLine, "classic"},
                        Shot{"irregular_x", fixtures::kIrregularXLine, "midnight"}}) {
    theme::AppTheme::select(s.scheme);
    fixture::GameBuilder game(s.line);
    // Puts every kind of face on one board: the mask lists candidates 1, 2, 4, 7, 8 and 9 in cell
    // 1, cell 12 has none and shows the checkerboard, and cells 22 and 23 hold entered digits.
    game.candidates(1, 0b1110010110, true).candidates(12, 0, true).digit(22, 7).digit(23, 3);
    colourGroups(game, s.line);
    showBoard();
    engine.selectCell(22);
    save(shot(), "board_" + s.name + "_" + s.scheme);
    // The second picture keeps the selection and adds the highlight for 3, the digit entered in
    // cell 23.
    engine.setHighlightedDigit(3);
    save(shot(), "board_" + s.name + "_highlight3");
  }
}

}  // namespace
