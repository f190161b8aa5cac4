/*
 * Tests the thumbnail cache in two parts. The first gives it a fake renderer that returns red
 * pictures and can be held back, to control when renders end and to count them. It covers sharing,
 * eviction, clearing, failure and disposal. Results arrive through the event loop, so each test
 * has to spin it before it looks at a future or at the cache. The second part leaves the cache
 * out, draws boards with the real renderer and compares single pixels with the colours of the
 * scheme.
 */
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "game_fixture.h"
#include "held_renderer.h"
#include "models/puzzle_state.h"
#include "models/thumbnail_cache.h"
#include "sudoku_state_layout.h"
#include "theme/app_scheme.h"
#include "theme/app_theme.h"
#include "util/async_error.h"

using namespace models;
using namespace puzzle;

namespace {

// The arguments are static because Qt keeps referring to them for as long as the application
// object lives. That object is made once and shared by all tests in the process.
void ensureGuiApplication() {
  static int argc = 1;
  static char name[] = "grivelle_thumbnail_test";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

// Asking an unfinished future for its result would block this thread, and with it the event loop
// that has to finish the future. After ten seconds the check fails and a null image is returned
// instead.
QImage resultOf(const QFuture<QImage> &future) {
  QDeadlineTimer deadline(10000);
  while (!future.isFinished() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // One more pass delivers what is still queued, so that callers can count signals right
  // afterwards.
  QCoreApplication::processEvents();
  EXPECT_TRUE(future.isFinished());
  return future.isFinished() ? future.result() : QImage();
}

using fixture::uuidFor;

// The number decides the identity and the variant fills all the bytes, so the same number with
// another variant is a later state of the same game. Every call makes a new record, so the tests
// also show that the cache doesn't compare pointers.
SavedGamePtr gameNumber(int n, int variant = 0) {
  SavedGameFields f;
  f.uuid = uuidFor(n);
  f.puzzleBytes = std::vector<uint8_t>(5184, static_cast<uint8_t>(variant));
  return SavedGame::make(std::move(f));
}

// Red pictures; bytes starting with 0xFF fail.
QImage redOrFailure(const SavedGame &game) {
  // The exception stands for a drawing that fails. Variant 0xFF triggers it, since the variant is
  // also the first byte.
  if (game.puzzleBytes.front() == 0xFF) throw std::runtime_error("bad bytes");
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  return image;
}

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureGuiApplication(); }
  // The order of these members matters: the cache takes its renderer from the fake, and the spy
  // watches the cache. They are destroyed in reverse, so the cache goes before the fake.
  fixture::HeldRenderer fake{redOrFailure};
  ThumbnailCache cache{fake.renderer()};
  QSignalSpy spy{&cache, &ThumbnailCache::changed};
};

}  // namespace

TEST_F(CacheTest, TwoRequestsShareOneRender) {
  // The first render must not end before the second request is made, or the second would be served
  // from the cache and prove nothing about sharing.
  fake.hold();
  const SavedGamePtr game = gameNumber(1);
  QFuture<QImage> first = cache.get(game);
  QFuture<QImage> second = cache.get(game);
  fake.release();
  EXPECT_FALSE(resultOf(first).isNull());
  EXPECT_FALSE(resultOf(second).isNull());
  EXPECT_EQ(fake.renders, 1);
  // One render gives one change signal, however many callers were waiting for it.
  EXPECT_EQ(spy.count(), 1);
  EXPECT_TRUE(cache.hasFresh(*game));
  EXPECT_FALSE(resultOf(cache.get(game)).isNull());  // from the cache
  EXPECT_EQ(fake.renders, 1);
  EXPECT_FALSE(cache.hasFresh(*gameNumber(1, 7)));  // a new state is stale
}

TEST(ThumbnailCacheOrder, AnOlderStateRenderedLastLeavesTheNewerPicture) {
  ensureGuiApplication();
  // The first state draws slowly; the game moves on meanwhile.
  std::mutex mutex;
  // The gate and its mutex are declared before the cache, so they outlive it and the renderer that
  // refers to them.
  std::condition_variable opened;
  bool slowGoes = false;
  ThumbnailCache cache{[&](const SavedGame &game, const theme::AppScheme &, const QString &) {
    if (game.puzzleBytes.front() == 0) {
      std::unique_lock lock(mutex);
      // The condition is checked under the lock, so the render goes on even if the gate was opened
      // before it began to wait.
      opened.wait(lock, [&] { return slowGoes; });
    }
    return redOrFailure(game);
  }};
  const SavedGamePtr older = gameNumber(1), newer = gameNumber(1, 7);
  QFuture<QImage> first = cache.get(older);
  // This finishes while the older render is still blocked, so the cache must be able to run two
  // renders at once.
  EXPECT_FALSE(resultOf(cache.get(newer)).isNull());
  {
    std::lock_guard lock(mutex);
    slowGoes = true;
  }
  opened.notify_all();
  EXPECT_FALSE(resultOf(first).isNull());  // its caller is answered
  // The older picture ended last but must not replace the newer one. There is one entry for each
  // game, so the size stays 1.
  EXPECT_TRUE(cache.hasFresh(*newer));
  EXPECT_EQ(cache.size(), 1);
}

TEST_F(CacheTest, TheSixtyFirstGameEvictsTheLeastRecentlyRequested) {
  // Fills the cache to its limit, with game 0 as the oldest request and game 1 next.
  for (int n = 0; n < ThumbnailCache::kCapacity; ++n) resultOf(cache.get(gameNumber(n)));
  EXPECT_TRUE(cache.imageFor(*gameNumber(0)).has_value());  // not a request
  resultOf(cache.get(gameNumber(1)));                       // a request
  resultOf(cache.get(gameNumber(ThumbnailCache::kCapacity)));
  EXPECT_EQ(cache.size(), ThumbnailCache::kCapacity);
  // Game 0 goes because looking at its image didn't renew it. Had that counted as a request, game
  // 2 would have been the oldest and gone instead.
  EXPECT_FALSE(cache.hasFresh(*gameNumber(0)));
  EXPECT_TRUE(cache.hasFresh(*gameNumber(1)));
  EXPECT_TRUE(cache.hasFresh(*gameNumber(2)));
  // A new state of a game replaces its entry.
  resultOf(cache.get(gameNumber(2, 5)));
  EXPECT_EQ(cache.size(), ThumbnailCache::kCapacity);
  EXPECT_TRUE(cache.hasFresh(*gameNumber(2, 5)));
}

// Evicting a game that isn't cached changes nothing and stays silent, while clearing notifies even
// when the cache is empty.
TEST_F(CacheTest, EvictAndClearAllNotify) {
  cache.evict(uuidFor(1));
  EXPECT_EQ(spy.count(), 0);
  cache.clearAll();
  EXPECT_EQ(spy.count(), 1);
  resultOf(cache.get(gameNumber(1)));
  spy.clear();
  cache.evict(uuidFor(1));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_FALSE(cache.hasFresh(*gameNumber(1)));
}

TEST_F(CacheTest, ClearAllForgetsRendersInProgress) {
  fake.hold();
  const SavedGamePtr game = gameNumber(1);
  QFuture<QImage> before = cache.get(game);
  // The held render is now outdated. If the next request joined it, the caller would get a picture
  // from before the clearing.
  cache.clearAll();
  QFuture<QImage> after = cache.get(game);  // renders again, with the new colours
  fake.release();
  EXPECT_FALSE(resultOf(before).isNull());  // answered
  EXPECT_FALSE(resultOf(after).isNull());
  // Two renders prove that the requests weren't joined. Only one entry remains, as both were for
  // the same game.
  EXPECT_EQ(fake.renders, 2);
  EXPECT_TRUE(cache.hasFresh(*game));
  EXPECT_EQ(cache.size(), 1);
}

// A failure reaches the caller as a null image, not as an exception. The cache remembers it for
// that state, so asking again neither renders nor logs a second time.
TEST_F(CacheTest, AFailedRenderIsLoggedOnceAndNotRetriedForItsState) {
  QStringList logged;
  util::setAsyncErrorHook(
      [&](const QString &message, const std::optional<QString> &) { logged << message; });
  const SavedGamePtr bad = gameNumber(1, 0xFF);
  EXPECT_TRUE(resultOf(cache.get(bad)).isNull());
  EXPECT_TRUE(resultOf(cache.get(bad)).isNull());
  EXPECT_EQ(fake.renders, 1);
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged.front().contains(QStringLiteral("bad bytes")));
  EXPECT_FALSE(resultOf(cache.get(gameNumber(1, 3))).isNull());  // a new state renders
  EXPECT_EQ(fake.renders, 2);
  // The hook refers to the local list, so it has to be removed before the list goes out of scope.
  util::setAsyncErrorHook({});
}

TEST_F(CacheTest, RendersEndingAfterDisposeAreDropped) {
  fake.hold();
  QFuture<QImage> pending = cache.get(gameNumber(1));
  // Disposing while a render is held: its caller still gets an answer, a null image, but nothing
  // is stored and no change is signalled.
  cache.dispose();
  fake.release();
  EXPECT_TRUE(resultOf(pending).isNull());
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(cache.size(), 0);
}

// Under an address-space cap no render thread may be made: the cache still goes at once,
// the renders that never started are not run, and their callers are answered.
TEST(ThumbnailCacheThreads, ACacheThatCanMakeNoThreadGoesWithoutItsRenders) {
  ensureGuiApplication();
  std::atomic<int> renders{0};
  // Declared outside the block so that it can be examined after the cache has been destroyed.
  QFuture<QImage> pending;
  {
    ThumbnailCache cache(
        [&renders](const SavedGame &game, const theme::AppScheme &, const QString &) {
          ++renders;
          return redOrFailure(game);
        },
        nullptr, std::size_t{1} << 50);
    pending = cache.get(gameNumber(1));
    cache.get(gameNumber(2));
    QCoreApplication::processEvents();
    // While the cache lives, the request just waits. It is the destruction at the end of the block
    // that cancels it.
    EXPECT_FALSE(pending.isFinished());
  }
  EXPECT_EQ(renders.load(), 0);
  EXPECT_TRUE(pending.isFinished());
  EXPECT_TRUE(pending.isCanceled());
}

TEST_F(CacheTest, WarmRendersWhatIsMissingOrStale) {
  resultOf(cache.get(gameNumber(1)));
  // Game 1 is already fresh, game 2 is missing, and variant 4 makes game 1 stale. That adds two
  // renders to the one above, hence 3 at the end.
  cache.warm({gameNumber(1), gameNumber(2), gameNumber(1, 4)});
  // warm() is used without a future to wait for, so the loop polls the cache until both pictures
  // are there or the time is up.
  QDeadlineTimer deadline(10000);
  while (!(cache.hasFresh(*gameNumber(2)) && cache.hasFresh(*gameNumber(1, 4))) &&
         !deadline.hasExpired())
    QCoreApplication::processEvents();
  EXPECT_TRUE(cache.hasFresh(*gameNumber(1, 4)));
  EXPECT_EQ(fake.renders, 3);
}

// --- pixels of the real drawing

namespace {

using namespace puzzle_state;

// The last pixel is 511, so a cell is 512 / 9, about 56.9 pixels wide. Cell edges fall between
// whole pixels, which is why the positions below are computed as doubles and cut off late.
constexpr double kCell = ThumbnailCache::kSize / 9.0;

// The classic puzzle: cell 0 the given 5, cell 2 open with solution 4.
struct Board {
  std::vector<uint8_t> bytes = fixture::stateFromClues(fixture::kClassicPuzzle);
  SudokuMapType map = SudokuMapType::square;
  SudokuAdjType adj = SudokuAdjType::normal;
  // Colour 3 everywhere differs from the 0 and 1 that a square map uses, so stored colours applied
  // by mistake would show.
  std::vector<int> colors = std::vector<int>(9, 3);
  bool check = false;

  Board &digit(int cell, int d) {
    setCellField(bytes, cell * kCellStride, kPlayerDigitOffset, static_cast<uint32_t>(d));
    return *this;
  }
  // Bit d of the mask stands for digit d, so bits 1 and 4 show the digits 1 and 4. The flag set
  // below is separate from the mask: with it and an empty mask, the cell shows candidates but has
  // none.
  Board &candidates(int cell, int mask) {
    setCellField(bytes, cell * kCellStride, kPencilMaskOffset, static_cast<uint32_t>(mask));
    bytes[static_cast<size_t>(cell * kCellStride + kCandidatesShownOffset)] = 1;
    return *this;
  }
  // Calls the drawing directly, without cache or threads, so an exception from it reaches the
  // test.
  QImage draw(const theme::AppScheme &scheme = theme::appSchemes[0]) const {
    SavedGameFields f;
    f.uuid = uuidFor(1);
    f.puzzleBytes = bytes;
    f.mapType = map;
    f.adjType = adj;
    f.colorMap = colors;
    f.checkAnswer = check;
    return models::detail::renderGame(SavedGame(f), scheme, QString());
  }
};

QColor at(const QImage &image, double x, double y) {
  return image.pixelColor(static_cast<int>(x), static_cast<int>(y));
}

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white. Transparency is ignored.
int distance(const QColor &a, const QColor &b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

// Pixels of the cell within a few steps of the colour.
int pixelsNear(const QImage &image, int cell, QColor color) {
  int count = 0;
  const int x0 = static_cast<int>((cell % 9) * kCell), y0 = static_cast<int>((cell / 9) * kCell);
  // Three pixels are left out on each side so that borders aren't counted as part of the cell.
  for (int y = y0 + 3; y < y0 + kCell - 3; ++y)
    for (int x = x0 + 3; x < x0 + kCell - 3; ++x)
      if (distance(image.pixelColor(x, y), color) < 12) ++count;
  return count;
}

// fromRgba keeps the alpha value, which the blending of the glow depends on. The QColor
// constructor for the same number would drop it.
QColor role(std::uint32_t argb) { return QColor::fromRgba(argb); }

class PixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first so that the application object is the GUI one, which drawing text needs.
    ensureGuiApplication();
    fixture::ensureApplication();
  }
  const theme::AppScheme &scheme = theme::appSchemes[0];
};

}  // namespace

TEST_F(PixelTest, BackgroundsByParityOrByTheStoredColours) {
  struct Case {
    const char *name;
    SudokuMapType map;
    std::vector<int> colors;
    int group0, group1;  // colour index expected in cell 2 (group 0) and cell 3 (group 1)
  };
  // Group 0 has even and group 1 odd parity, so a square map gives 0 and 1 whatever is stored. In
  // the irregular maps 9 is clamped to 3 and -4 to 0, and a list of one leaves group 1 at 0.
  const Case cases[] = {
      {"square ignores the colours", SudokuMapType::square, {3, 3, 3, 3, 3, 3, 3, 3, 3}, 0, 1},
      {"irregular takes them", SudokuMapType::irregular, {2, 1, 0, 0, 0, 0, 0, 0, 0}, 2, 1},
      {"clamped", SudokuMapType::irregular, {9, -4, 0, 0, 0, 0, 0, 0, 0}, 3, 0},
      {"missing count as 0", SudokuMapType::irregular, {2}, 2, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Board board;
    board.map = k.map;
    board.colors = k.colors;
    const QImage image = board.draw();
    EXPECT_EQ(at(image, 2 * kCell + 6, 6), role(scheme.groupColor(k.group0)));
    EXPECT_EQ(at(image, 3 * kCell + 6, 6), role(scheme.groupColor(k.group1)));
  }
}

TEST_F(PixelTest, EmptyCandidateCellShowsTheCheckerboard) {
  const QImage image = Board().candidates(2, 0).draw();
  // Three squares with one pixel between them and a margin of one pixel on each side fill the
  // cell: with c about 17.6, 2 + 3 * 17.6 + 2 gives 56.9. The samples are taken in the middle of
  // the squares.
  const double c = (kCell - 4) / 3, d = c + 1;
  const double x = 2 * kCell + 1, y = 1;
  EXPECT_EQ(at(image, x + c / 2, y + c / 2), role(scheme.checkerLight));
  EXPECT_EQ(at(image, x + d + c / 2, y + c / 2), role(scheme.checkerDark));
  EXPECT_EQ(at(image, x + d + c / 2, y + d + c / 2), role(scheme.checkerLight));
  // Candidates shown in another cell draw no checkerboard but their digits.
  const QImage marked = Board().candidates(2, (1 << 1) | (1 << 4)).draw();
  EXPECT_EQ(pixelsNear(marked, 2, role(scheme.checkerDark)), 0);
  EXPECT_GT(pixelsNear(marked, 2, role(scheme.pencilText)), 0);
}

TEST_F(PixelTest, AWrongDigitIsRedOnlyUnderTheCheck) {
  for (bool check : {true, false}) {
    SCOPED_TRACE(check ? "check on" : "check off");
    Board board;
    board.digit(2, 9).digit(3, 6);  // cell 2 wrong (4), cell 3 right (6)
    board.check = check;
    const QImage image = board.draw();
    // Comparing the result with the flag checks both directions: enough red pixels with the check
    // on, and too few with it off. The user colour in the next line must behave the other way
    // round.
    EXPECT_EQ(pixelsNear(image, 2, role(scheme.errorText)) > 20, check);
    EXPECT_EQ(pixelsNear(image, 2, role(scheme.userText)) > 20, !check);
    EXPECT_GT(pixelsNear(image, 3, role(scheme.userText)), 20);
    EXPECT_GT(pixelsNear(image, 0, role(scheme.clueText)), 20);  // the given 5
  }
}

TEST_F(PixelTest, GoldGlowOnTheDiagonalsOfXPuzzlesOnly) {
  Board normal;
  Board x;
  x.adj = SudokuAdjType::xSudoku;
  const QImage plain = normal.draw(), crossed = x.draw();
  // The expected blend of the glow over cell 40's background.
  QImage blend(1, 1, QImage::Format_ARGB32_Premultiplied);
  // Cell 40 is the centre, row 4 and column 4, and lies on both diagonals. The point a quarter in
  // from the left and top is on one of them, and the point three quarters across is on the other.
  blend.fill(at(plain, 4 * kCell + kCell / 4, 4 * kCell + kCell / 4));
  {
    QPainter p(&blend);
    p.fillRect(0, 0, 1, 1, role(scheme.goldGlow));
  }
  // A small difference is allowed, as the glow is blended once here and once in the drawing, and
  // rounding may differ.
  EXPECT_LE(
      distance(at(crossed, 4 * kCell + kCell / 4, 4 * kCell + kCell / 4), blend.pixelColor(0, 0)),
      6);
  EXPECT_LE(distance(at(crossed, 4 * kCell + 3 * kCell / 4, 4 * kCell + kCell / 4),
                     blend.pixelColor(0, 0)),
            6);  // the other diagonal
  // Off the diagonals both pictures are the same; the normal one has no glow.
  EXPECT_EQ(at(crossed, 4 * kCell + kCell / 2, 1 * kCell + 6),
            at(plain, 4 * kCell + kCell / 2, 1 * kCell + 6));
  // Without this, a glow that is drawn on every puzzle, or one too faint to see, could pass the
  // checks above.
  EXPECT_NE(at(plain, 4 * kCell + kCell / 4, 4 * kCell + kCell / 4), blend.pixelColor(0, 0));
}

TEST_F(PixelTest, ThickBordersBetweenGroupsThinWithin) {
  const QImage image = Board().draw();
  // The scheme's line colours as drawn on cells: toned where they would not read there.
  const QColor border = theme::cellBorderOf(scheme), grid = theme::cellLineOf(scheme);
  const int mid = static_cast<int>(kCell / 2);
  EXPECT_EQ(at(image, 3 * kCell, mid), border);  // between boxes
  EXPECT_EQ(at(image, 3 * kCell + 1, mid), border);
  EXPECT_EQ(at(image, mid, 3 * kCell), border);
  EXPECT_EQ(at(image, 0, 100), border);  // outer border
  EXPECT_EQ(at(image, 511, 100), border);
  EXPECT_EQ(at(image, 100, 511), border);
  // Within a box: a crisp line one pixel wide in the grid colour.
  const int x = static_cast<int>(kCell);
  // The cell edge at 56.9 may be rounded either way, so the line is looked for at 55, 56 and 57.
  // Exactly one match means it is neither missing, doubled nor blurred.
  const int gridPixels = (image.pixelColor(x - 1, mid) == grid) +
                         (image.pixelColor(x, mid) == grid) +
                         (image.pixelColor(x + 1, mid) == grid);
  EXPECT_EQ(gridPixels, 1);
  EXPECT_EQ(at(image, kCell - 3, mid), at(image, kCell - 6, mid));
}

// The renderer has to refuse a state that is too short instead of reading past its end. In the
// cache, such an exception becomes a logged failure and a null image.
TEST_F(PixelTest, ShortBytesFailTheRender) {
  Board board;
  board.bytes.resize(100);
  EXPECT_ANY_THROW(board.draw());
}
