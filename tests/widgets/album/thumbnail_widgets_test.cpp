/*
 * Tests how game pictures travel from a renderer through the thumbnail cache to the widgets that
 * show them, and how live views follow the engine while their game is open. A renderer that can be
 * held lets a test look at a widget before and after its picture arrives. Its usual pictures are
 * plain colours chosen from one byte of the game state, so a single pixel tells which state is
 * shown. The last tests use the real drawing: one reads a pixel after a scheme change, the other
 * saves a sheet of boards.
 */
#include <QApplication>
#include <QPainter>
#include <QPromise>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "app_fixture.h"
#include "game_fixture.h"
#include "held_renderer.h"
#include "models/album_session.h"
#include "models/puzzle_state.h"
#include "models/thumbnail_cache.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "puzzle/game/puzzle_engine.h"
#include "sample_puzzles.h"
#include "services/game_snapshot.h"
#include "sudoku_state_layout.h"
#include "theme/app_scheme.h"
#include "theme/app_theme.h"
#include "widgets/album/cached_thumbnail.h"
#include "widgets/album/live_game.h"
#include "widgets/album/live_thumbnail.h"

using namespace models;
using namespace puzzle;
using namespace widgets;

namespace {

// Widgets need a QApplication, so it is made before the fixture's setup runs. It is created once
// and never deleted, and argc and argv are static because Qt keeps references to them.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "grivelle_widgets_test";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  fixture::ensureApplication();
}

using fixture::uuidFor;

// The classic puzzle as a stored game; `variant` changes its state.
SavedGamePtr classicGame(int n, int variant = 0) {
  SavedGameFields f;
  f.uuid = uuidFor(n);
  f.difficulty = SudokuDifficulty::hard;
  f.puzzleBytes = fixture::stateFromClues(fixture::kClassicPuzzle);
  // Games with the same n share a uuid, so classicGame(1) and classicGame(1, 1) are two states of
  // one game. Each call makes a new record, so a test that calls it again relies on contents, not
  // on the pointer.
  f.puzzleBytes[20] = static_cast<uint8_t>(variant);
  return SavedGame::make(std::move(f));
}

// Pictures in one colour per state.
QColor colorOf(const SavedGame &game) {
  return game.puzzleBytes[20] == 0 ? QColor(Qt::red) : QColor(Qt::blue);
}

QImage oneColour(const SavedGame &game) {
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(colorOf(game));
  return image;
}

QColor centreOf(QWidget &view) {
  const QImage shot = view.grab().toImage();
  return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    theme::AppTheme::select(u"earthy");
  }
  fixture::HeldRenderer fake{oneColour};
  ThumbnailCache cache{fake.renderer()};
};

}  // namespace

TEST_F(WidgetTest, PlaceholderThenPictureThenANewStateKeepsTheOldPicture) {
  fake.hold();
  CachedThumbnail view(cache, classicGame(1));
  view.resize(100, 60);
  EXPECT_EQ(centreOf(view), theme::AppTheme::bg());
  fake.release();
  ASSERT_TRUE(fixture::waitUntil([&] { return view.image().has_value(); }));
  EXPECT_EQ(centreOf(view), QColor(Qt::red));
  // Scaled to fit: a square picture in a wide box leaves its sides in the background.
  EXPECT_NE(view.grab().toImage().pixelColor(5, 30), QColor(Qt::red));

  fake.hold();
  view.setGame(classicGame(1, 1));
  QCoreApplication::processEvents();
  EXPECT_EQ(centreOf(view), QColor(Qt::red));  // the old picture stays
  fake.release();
  ASSERT_TRUE(fixture::waitUntil([&] { return centreOf(view) == QColor(Qt::blue); }));

  // Another game starts from the placeholder.
  fake.hold();
  view.setGame(classicGame(2));
  EXPECT_EQ(centreOf(view), theme::AppTheme::bg());
  fake.release();
  ASSERT_TRUE(fixture::waitUntil([&] { return view.image().has_value(); }));
}

TEST_F(WidgetTest, ClearingTheCacheMakesEveryViewAskAgain) {
  CachedThumbnail view(cache, classicGame(1));
  CachedThumbnail other(cache, classicGame(1));
  view.resize(50, 50);
  ASSERT_TRUE(fixture::waitUntil([&] { return view.image() && other.image(); }));
  EXPECT_EQ(fake.renders, 1);
  fake.hold();
  cache.clearAll();
  QCoreApplication::processEvents();
  EXPECT_EQ(centreOf(view), QColor(Qt::red));  // kept while the new one renders
  fake.release();
  ASSERT_TRUE(fixture::waitUntil([&] { return cache.hasFresh(*classicGame(1)); }));
  EXPECT_EQ(fake.renders, 2);  // both views, one render
  // cacheKey is equal for copies that share their pixels, so this shows that the views hold the
  // cache's own image and not a second render that looks alike.
  EXPECT_EQ(view.image()->cacheKey(), cache.imageFor(*classicGame(1))->cacheKey());
  EXPECT_EQ(other.image()->cacheKey(), cache.imageFor(*classicGame(1))->cacheKey());
}

// A 512-px board of hair lines: nine cells each way, the outer border included.
QImage hairLines(const SavedGame &) {
  QImage image(512, 512, QImage::Format_ARGB32);
  image.fill(Qt::white);
  for (int i = 0; i <= 9; ++i) {
    // Spreads ten lines over pixels 0 to 511: i = 1 gives 56, i = 9 gives 511.
    const int at = i * 511 / 9;
    for (int t = 0; t < 512; ++t) {
      image.setPixel(at, t, qRgb(0, 0, 0));
      image.setPixel(t, at, qRgb(0, 0, 0));
    }
  }
  return image;
}

TEST(ThumbnailLines, EveryHairLineShowsAtCardSize) {
  ensureApplication();
  fixture::HeldRenderer lines{hairLines};
  ThumbnailCache cache{lines.renderer()};
  for (const int side : {170, 150, 97}) {
    CachedThumbnail view(cache, classicGame(1));
    view.resize(side, side);
    ASSERT_TRUE(fixture::waitUntil([&] { return view.image().has_value(); }));
    const QImage shot = view.grab().toImage();
    const int y = side / 18;  // inside the first row of cells
    for (int i = 0; i <= 9; ++i) {
      const int centre = i * (side - 1) / 9;
      int darkest = 255;
      for (int x = std::max(0, centre - 2); x <= std::min(side - 1, centre + 2); ++x) {
        darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        darkest = std::min(darkest, qGray(shot.pixel(y, x)));
      }
      // Averaged down to 97 px, a black line one pixel wide leaves about 255 * (1 - 97 / 512) =
      // 207 if it falls into one pixel; a line skipped by the scaling leaves 255.
      EXPECT_LT(darkest, 225) << "line " << i << " lost at " << side << " px";
    }
  }
}

TEST_F(WidgetTest, LiveGameFollowsTheEngineOnlyWhileItsGameIsOpen) {
  PuzzleEngine engine;
  AlbumSteps steps;
  steps.loadInto = [&engine](const SavedGamePtr &game) { return loadSavedGame(engine, *game); };
  AlbumSession session(steps);
  const SavedGamePtr a = classicGame(1), b = classicGame(2);
  std::vector<SavedGamePtr> handed;
  auto *childA = new QWidget;
  LiveGame liveA(session, engine, a, childA, [&](const SavedGamePtr &g) { handed.push_back(g); });
  LiveThumbnail liveB(session, engine, cache, b);

  // The condition calls open itself and may run several times; still exactly one record is
  // expected.
  ASSERT_TRUE(fixture::waitUntil([&] { return session.open(a).isFinished(); }));
  ASSERT_EQ(handed.size(), 1u);  // opened: the live record
  EXPECT_EQ(liveB.rebuilds(), 0);
  engine.setUserAnswer(2, 4);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed.back()->thumbSig, services::liveEntry(engine, *a)->thumbSig);
  EXPECT_NE(handed.back()->thumbSig, a->thumbSig);
  EXPECT_EQ(liveA.child(), childA);  // the same child throughout
  EXPECT_EQ(liveB.rebuilds(), 0);    // not open: engine changes pass it by
  session.goTo(AlbumPath(SudokuMapType::square, SudokuAdjType::normal));
  EXPECT_EQ(handed.size(), 2u);  // other session notifications too

  // While the engine generates, the stored game.
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  GenerationHooks hooks;
  hooks.makeInstance = [] { return std::make_shared<PuzzleFFI>(); };
  // Blocks on another thread until open is set, which keeps the engine generating while the test
  // looks. The result is then empty, with no puzzle in it.
  hooks.work = [&](uintptr_t, SudokuMapType, SudokuAdjType, SudokuDifficulty) {
    std::unique_lock lock(mutex);
    opened.wait(lock, [&] { return open; });
    return std::optional<std::vector<int>>();
  };
  QFuture<bool> generated = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal,
                                                     SudokuDifficulty::hard, hooks);
  // Compared by pointer: it is the stored record itself. EXPECT rather than ASSERT matters here,
  // as an early return would leave the work waiting on locals that are gone.
  EXPECT_EQ(handed.back(), a);
  {
    std::lock_guard lock(mutex);
    open = true;
    opened.notify_all();
  }
  fixture::waitFor(generated);

  // Leaving hands back the stored game, then engine changes pass it by.
  session.adopt(a);
  ASSERT_TRUE(fixture::waitUntil([&] { return session.leave().isFinished(); }));
  const size_t count = handed.size();
  EXPECT_EQ(handed.back(), a);
  // A bare notification with no move made; a view still following the engine would hand over once
  // more.
  engine.notifyListeners();
  EXPECT_EQ(handed.size(), count);
}

TEST_F(WidgetTest, LiveThumbnailShowsTheMovesAsTheyAreMade) {
  PuzzleEngine engine;
  AlbumSteps steps;
  steps.loadInto = [&engine](const SavedGamePtr &game) { return loadSavedGame(engine, *game); };
  AlbumSession session(steps);
  const SavedGamePtr game = classicGame(1);
  LiveThumbnail live(session, engine, cache, game);
  ASSERT_TRUE(fixture::waitUntil([&] { return live.thumbnail()->image().has_value(); }));
  ASSERT_TRUE(fixture::waitUntil([&] { return session.open(game).isFinished(); }));
  engine.setUserAnswer(2, 4);
  const SavedGamePtr now = services::liveEntry(engine, *game);
  // The thumbnail takes the new state at once; its picture follows when the cache has rendered it.
  EXPECT_EQ(live.thumbnail()->game()->thumbSig, now->thumbSig);
  ASSERT_TRUE(fixture::waitUntil([&] { return cache.hasFresh(*now); }));
  EXPECT_EQ(live.thumbnail()->image()->cacheKey(), cache.imageFor(*now)->cacheKey());
}

namespace {

const theme::AppScheme &schemeNamed(std::string_view name) {
  for (const auto &s : theme::appSchemes)
    if (s.name == name) return s;
  return theme::appSchemes[0];
}

}  // namespace

TEST(ThumbnailScheme, ASchemeChangeRepaintsWithTheNewColours) {
  ensureApplication();
  theme::AppTheme::select(u"earthy");
  ThumbnailCache cache;  // the real drawing
  CachedThumbnail view(cache, classicGame(1));
  ASSERT_TRUE(fixture::waitUntil([&] { return view.image().has_value(); }));
  // Pixel (119, 6): 2 * 512 / 9 is 113, the left edge of the third cell in the top row, and 6 px
  // more steps off its border. That cell lies in the top left box, group 0.
  const auto corner = [&] { return view.image()->pixelColor(2 * 512 / 9 + 6, 6); };
  EXPECT_EQ(corner(), QColor::fromRgba(schemeNamed("earthy").groupColor(0)));
  // What the root view does on a change of scheme.
  ASSERT_TRUE(theme::AppTheme::select(u"midnight"));
  cache.clearAll();
  EXPECT_TRUE(view.image().has_value());  // kept until the new one is there
  // Waits for the colour, since the old picture already satisfies has_value.
  ASSERT_TRUE(fixture::waitUntil(
      [&] { return corner() == QColor::fromRgba(schemeNamed("midnight").groupColor(0)); }));
  // The selected scheme is global, so it is set back for later tests.
  theme::AppTheme::select(u"earthy");
}

namespace {

// A board for the sheet: givens, right and wrong player's digits, candidates and an
// empty candidate cell.
SavedGamePtr sheetGame(std::string_view text, SudokuAdjType adj) {
  using namespace puzzle_state;
  const PuzzleLine line = fixtures::line(text);
  std::vector<uint8_t> bytes = fixtures::bareState(line);
  std::vector<int> solution(81);
  {
    // The solution is read from a temporary instance set up with the bare state, which is disposed
    // of before the player's entries are written into the bytes.
    PuzzleFFI instance;
    instance.restoreBytes(bytes);
    instance.setupLoaded(line.irregular ? SudokuMapType::irregular : SudokuMapType::square, adj);
    for (int i = 0; i < 81; ++i) solution[static_cast<size_t>(i)] = instance.getCell(i).solution;
    instance.dispose();
  }
  int open = 0;
  for (int cell = 0; cell < 81; ++cell) {
    if (line.clues[cell]) continue;
    const int at = cell * kCellStride;
    // Counts open cells only: 0 to 11 get digits, 12 to 19 candidates, 20 an empty candidate cell,
    // and the rest stay blank.
    const int k = open++;
    const int right = solution[static_cast<size_t>(cell)];
    if (k < 12) {
      // right % 9 + 1 is the next digit, with 9 going to 1, so it is never the right one.
      const int digit = k == 5 ? right % 9 + 1 : right;  // one wrong
      setCellField(bytes, at, kPlayerDigitOffset, static_cast<uint32_t>(digit));
    } else if (k < 20) {
      // Bit d stands for digit d. For right = 7 the mask holds 7 and 8, and for odd k also (7 + 3)
      // % 9 + 1 = 2.
      const int mask =
          (1 << right) | (1 << (right % 9 + 1)) | (k % 2 ? 1 << ((right + 3) % 9 + 1) : 0);
      setCellField(bytes, at, kPencilMaskOffset, static_cast<uint32_t>(mask));
      bytes[static_cast<size_t>(at + kCandidatesShownOffset)] = 1;
    } else if (k == 20) {
      bytes[static_cast<size_t>(at + kCandidatesShownOffset)] = 1;  // no candidates left
    }
  }
  SavedGameFields f;
  f.uuid = uuidFor(9);
  f.mapType = line.irregular ? SudokuMapType::irregular : SudokuMapType::square;
  f.adjType = adj;
  f.puzzleBytes = std::move(bytes);
  f.colorMap = {0, 1, 2, 3, 1, 0, 3, 2, 1};
  f.checkAnswer = true;
  return SavedGame::make(std::move(f));
}

}  // namespace

TEST(ThumbnailSheet, TwoBoardsInTheFourSchemes) {
  ensureApplication();
  const SavedGamePtr rows[] = {sheetGame(fixtures::kXLine, SudokuAdjType::xSudoku),
                               sheetGame(fixtures::kIrregularLine, SudokuAdjType::normal)};
  constexpr int kGap = 16, kSize = ThumbnailCache::kSize;
  // Four boards across need five gaps and two down need three, counting the outer margins.
  QImage sheet(4 * kSize + 5 * kGap, 2 * kSize + 3 * kGap, QImage::Format_ARGB32);
  sheet.fill(Qt::gray);
  QPainter painter(&sheet);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 4; ++column) {
      // Draws without the cache or a widget. The first four entries of appSchemes are used, so
      // there must be at least four.
      const QImage board =
          models::detail::renderGame(*rows[row], theme::appSchemes[static_cast<size_t>(column)],
                                     QApplication::font().family());
      ASSERT_EQ(board.size(), QSize(kSize, kSize));
      painter.drawImage(kGap + column * (kSize + kGap), kGap + row * (kSize + kGap), board);
    }
  }
  painter.end();
  const QString path = QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/thumbnail_sheet.png");
  EXPECT_TRUE(sheet.save(path)) << path.toStdString();
}
