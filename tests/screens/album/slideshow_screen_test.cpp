/*
 * Drives the slideshow page through its arrows, drags, add button and the flight of its picture
 * into a game page, and checks the geometry helper by itself. The Slideshow fixture starts with an
 * empty album and a root page; a test first saves games, then pushes the page at one slide. Page
 * and test share the app's store and session, so turning a page can be followed from the index
 * into the session's path and the stored exemplar. SlideToGame adds a controller that watches the
 * page stack and records the flights.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "game_fixture.h"
#include "l10n/app_localizations.h"
#include "legibility.h"
#include "models/album_session.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "screens/album/album_add_flow.h"
#include "screens/album/paged_view.h"
#include "screens/album/slide_geometry.h"
#include "screens/album/slideshow_screen.h"
#include "screens/game/game_body.h"
#include "screens/game/game_screen.h"
#include "screens/game/new_game_dialog.h"
#include "widgets/common/app_icons.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/page_stack.h"
#include "widgets/shell/shared_element.h"
#include "window_input.h"

using namespace screens;
using namespace puzzle;
using models::SavedGamePtr;

namespace {

constexpr SudokuMapType kSquare = SudokuMapType::square;
constexpr SudokuAdjType kNormal = SudokuAdjType::normal;
constexpr SudokuDifficulty kHard = SudokuDifficulty::hard;

// Each game in these tests is made from this same puzzle and kind, so they all land in one
// slideshow and differ by their uuid.
models::PuzzleQueueEntry hardEntry() {
  return {fixture::stateFromClues(fixture::kClassicPuzzle), std::vector<int>(9, 2), kSquare,
          kNormal, kHard};
}

using fixture::uuidFor;

// GoogleTest builds a new fixture for each test, and with it a new app and folder, so no saved
// game carries over.
class Slideshow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.loadAlbumWithHeldWorkers());
    // The root page lies below the slideshow, so a test can pop the slideshow and push another.
    app.stack().push(new QWidget, "root");
    app.window().show();
  }

  // Saves n games with the uuids of 0 to n-1 and returns them in that order. Each save is waited
  // for before the next begins, so the store holds them all when the page is pushed.
  std::vector<SavedGamePtr> addGames(int n) {
    std::vector<SavedGamePtr> made;
    for (int i = 0; i < n; ++i) {
      SavedGamePtr game = savedGameFromEntry(hardEntry(), uuidFor(i));
      // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so
      // cannot stand in a function that returns one.
      EXPECT_TRUE(fixture::waitFor(
          app.scope().store().save(game).then([](models::FileResult r) { return r.ok(); })));
      made.push_back(game);
    }
    return made;
  }

  // Pushes the page at the given uuid. It waits up to a second for the page to show and then 20 ms
  // more, so that sizes and positions have settled before a test measures or clicks.
  SlideshowScreen *pushShow(const QString &slide) {
    auto *page = new SlideshowScreen(kSquare, kNormal, kHard, slide);
    app.stack().push(page, "slides");
    fixture::waitUntil([page] { return page->isVisible(); }, 1000);
    QTest::qWait(20);
    return page;
  }

  // The uuid of the exemplar for the tests' kind, or an empty text if there is none. The store is
  // first asked whether it has exemplars at all, so exemplarFor is not called on an empty set.
  QString exemplar() {
    SavedGamePtr e = app.scope().store().exemplars().empty()
                         ? nullptr
                         : app.scope().store().exemplarFor(kSquare, kNormal, kHard);
    return e ? e->uuid : QString();
  }

  fixture::AppFixture app{
      QSize(500, 700), [](const QString &folder) {
        // The fixture's folder is itself the games folder here, with the queues in a folder below
        // it.
        return widgets::AppScope::Options{folder, folder + "/queues", folder + "/no_archive.z"};
      }};
};

}  // namespace

// The side must fit what is left beside the gap: 1000 by 400 gives 400 - 100 = 300, and 400 by 200
// gives 200 - 80 = 120. In the tall area of 216 by 600 the width decides, and the side is 16 less
// than it. Heights of 60 and 80 leave nothing after a gap of 80, so there is no geometry.
TEST(SlideGeometry, SideAndGapFollowTheArea) {
  const struct {
    double w, h;
    std::optional<double> side, gap;
  } cases[] = {{216, 600, 200, 80},
               {1000, 400, 300, 100},
               {400, 200, 120, 80},
               {300, 60, std::nullopt, std::nullopt},
               {300, 80, std::nullopt, std::nullopt}};
  for (const auto &c : cases) {
    const auto g = screens::detail::slideGeometry(c.w, c.h);
    // Ends the test if only one of the two has a value, so past the next line both g and the
    // expected numbers can be read.
    ASSERT_EQ(g.has_value(), c.side.has_value()) << c.w << "x" << c.h;
    if (!g) continue;
    EXPECT_DOUBLE_EQ(g->side, *c.side) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(g->gap, *c.gap) << c.w << "x" << c.h;
  }
}

TEST_F(Slideshow, ArrowsShowWhereThereIsAPageToTurnTo) {
  const auto games = addGames(3);
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  SlideshowScreen *page = pushShow(games[1]->uuid);
  const auto &shown = page->games();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(page->slideIndex(), 1);
  EXPECT_TRUE(page->previousArrow()->isVisible());
  EXPECT_TRUE(page->nextArrow()->isVisible());
  // The index counts from 0 and the label from 1: index 1 of three games reads as 2 of 3.
  EXPECT_EQ(page->positionLabel()->text(), l10n.slideshowPosition(2, 3));
  page->pagedView()->jumpTo(0);
  EXPECT_FALSE(page->previousArrow()->isVisible());
  EXPECT_TRUE(page->nextArrow()->isVisible());
  // Two clicks in quick succession from slide 0, the second while the page may still be turning.
  // The wait is for slide 1, and the jump after it sets the place outright.
  window_input::click(page->nextArrow());
  window_input::click(page->nextArrow());
  ASSERT_TRUE(fixture::waitUntil([&] { return page->slideIndex() == 1; }));
  page->pagedView()->jumpTo(2);
  EXPECT_TRUE(page->previousArrow()->isVisible());
  EXPECT_FALSE(page->nextArrow()->isVisible());
}

// The arrows never cover the picture: at every width the square keeps clear of both.
TEST_F(Slideshow, TheArrowsStandClearOfThePicture) {
  const auto games = addGames(3);
  SlideshowScreen *page = pushShow(games[1]->uuid);
  for (const QSize size : {QSize(480, 700), QSize(500, 700), QSize(640, 560), QSize(900, 700)}) {
    app.window().resize(size);
    // The new size reaches the page through events, so the rectangles are valid only after a short
    // wait.
    QTest::qWait(50);
    // The picture carries its game's uuid in its object name, which tells it from the pictures of
    // neighbouring slides. It is looked up again for each size.
    QWidget *picture = page->findChild<QWidget *>(QStringLiteral("slide_grid_") + games[1]->uuid);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(page->previousArrow()->isVisible() && page->nextArrow()->isVisible());
    // Picture and arrows have different parents, so both are mapped to the window before they are
    // compared.
    const QRect square(picture->mapTo(&app.window(), QPoint(0, 0)), picture->size());
    for (QWidget *arrow : {page->previousArrow(), page->nextArrow()}) {
      const QRect placed(arrow->mapTo(&app.window(), QPoint(0, 0)), arrow->size());
      EXPECT_FALSE(placed.intersects(square))
          << size.width() << "x" << size.height() << ": arrow at " << placed.x();
    }
  }
}

TEST_F(Slideshow, ThePositionAndTheButtonsReadOnTheBarInEveryScheme) {
  const auto games = addGames(3);
  SlideshowScreen *page = pushShow(games[1]->uuid);
  auto *share = page->findChild<QToolButton *>(QStringLiteral("share"));
  ASSERT_NE(share, nullptr);
  for (const std::string_view scheme : legibility::kSchemes) {
    legibility::useScheme(scheme);
    // Leaves a picture of each scheme for a person to look at; the test does not depend on whether
    // it was saved.
    app.window().grab().save(QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/slideshow_%1.png")
                                 .arg(QLatin1String(scheme.data(), int(scheme.size()))));
    // Text has to reach a higher contrast than the icons below, which are asked for 3.0.
    EXPECT_GE(legibility::inkContrast(legibility::shotOf(page->positionLabel())), 4.5) << scheme;
    // The app's own icons, whatever the desktop's icon theme, at the bar's size.
    for (QToolButton *button : {share, page->addButton()}) {
      // With no text on the button, the ink measured next can only come from its icon.
      EXPECT_TRUE(button->text().isEmpty()) << scheme;
      EXPECT_EQ(button->iconSize(), QSize(widgets::kBarIconSide, widgets::kBarIconSide));
      EXPECT_GE(legibility::inkContrast(legibility::faceOf(button)), 3.0) << scheme;
      // Under the pointer the button stays readable.
      button->setAttribute(Qt::WA_UnderMouse, true);
      button->update();
      EXPECT_GE(legibility::inkContrast(legibility::faceOf(button)), 3.0) << scheme << " hovered";
      button->setAttribute(Qt::WA_UnderMouse, false);
    }
  }
  // The scheme is not tied to this fixture's app, so the loop's last one would stay on for later
  // tests.
  legibility::useScheme("earthy");
}

TEST_F(Slideshow, OneGameHasNoArrowsAndNoGamesTheHint) {
  SlideshowScreen *empty = pushShow(QString());
  EXPECT_FALSE(empty->positionLabel()->isVisible());
  EXPECT_FALSE(empty->previousArrow()->isVisible());
  EXPECT_FALSE(empty->nextArrow()->isVisible());
  // The empty page is taken away before a game is saved, so the second half sees a page built with
  // one game.
  app.stack().pop();
  addGames(1);
  // A single game has a position to show but no page on either side.
  SlideshowScreen *one = pushShow(uuidFor(0));
  EXPECT_TRUE(one->positionLabel()->isVisible());
  EXPECT_FALSE(one->previousArrow()->isVisible());
  EXPECT_FALSE(one->nextArrow()->isVisible());
}

TEST_F(Slideshow, APageChangeRecordsExemplarAndSlideAnUnknownSlideNothing) {
  const auto games = addGames(3);
  // The path names the kind but no slide, so a slide found in it later must have come from the
  // page.
  app.scope().session().goTo(models::AlbumPath(kSquare, kNormal, kHard));
  SlideshowScreen *page = pushShow(QStringLiteral("not-a-game"));
  // An unknown uuid falls back to the first slide. That is not the player's choice, so neither the
  // session nor the exemplars may take it over.
  EXPECT_EQ(page->slideIndex(), 0);
  // Time for a wrong record to be made; without it the two checks could pass too early.
  QTest::qWait(50);
  EXPECT_FALSE(app.scope().session().path().slide().has_value());
  EXPECT_TRUE(app.scope().store().exemplars().empty());
  // A drag to the left turns to the next page.
  QWidget *view = page->pagedView();
  const QPoint middle = view->rect().center();
  window_input::drag(view, middle, middle - QPoint(200, 0), 20);
  ASSERT_TRUE(fixture::waitUntil([&] { return page->slideIndex() == 1; }));
  const QString second = page->games()[1]->uuid;
  // The session knows the slide as soon as the index has changed, while the exemplar goes through
  // the store and is waited for.
  EXPECT_EQ(app.scope().session().path().slide(), second);
  EXPECT_TRUE(fixture::waitUntil([&] { return exemplar() == second; }));
}

TEST_F(Slideshow, AnAddedGameTurnsTheViewToIt) {
  addGames(2);
  SlideshowScreen *page = pushShow(uuidFor(0));
  // Puts a matching puzzle in the queue, so the add button has one to take and need not wait for
  // the held workers.
  app.scope().queue().file({hardEntry()});
  window_input::click(page->addButton());
  ASSERT_TRUE(fixture::waitUntil([&] { return !page->addFlow().adding(); }));
  ASSERT_EQ(page->games().size(), 3u);
  // The games made by addGames have uuids that begin with 0000, so the one that does not is the
  // added game. Its place in the list is looked up, not assumed.
  const auto at =
      std::find_if(page->games().begin(), page->games().end(),
                   [](const SavedGamePtr &g) { return g->uuid.startsWith("0000") == false; });
  ASSERT_NE(at, page->games().end());
  const int index = static_cast<int>(at - page->games().begin());
  // The view turns after the adding has ended, hence a second wait.
  EXPECT_TRUE(fixture::waitUntil([&] { return page->pagedView()->currentPage() == index; }));
  EXPECT_EQ(page->slideIndex(), index);
}

// The slideshow at the second of two games, with a controller over the stack.
class SlideToGame : public Slideshow {
 protected:
  void SetUp() override {
    // The base has to run first, as it loads the album and puts the root page in place.
    Slideshow::SetUp();
    const auto games = addGames(2);
    show = pushShow(games[1]->uuid);
    game = show->games()[show->slideIndex()];
    // Has to be the same text the slide gives its picture, because the controller pairs the two
    // ends of a flight by tag.
    tag = QStringLiteral("slide_grid_") + game->uuid;
    // Created after the slideshow is pushed, so the first push it can see is the test's own.
    // Flights are cut to 60 ms to keep the tests short.
    controller = new widgets::SharedElementController(&app.stack(), std::chrono::milliseconds(60));
  }

  // Flights are measured in the stack's coordinates, so widgets are mapped there before they are
  // compared.
  QRect inStack(QWidget *w) { return QRect(w->mapTo(&app.stack(), QPoint()), w->size()); }

  SlideshowScreen *show = nullptr;
  SavedGamePtr game;
  QString tag;
  widgets::SharedElementController *controller = nullptr;
};

TEST_F(SlideToGame, TheSlidesPictureFliesIntoTheTaggedBoard) {
  QWidget *picture = widgets::findSharedElement(show, tag);
  ASSERT_NE(picture, nullptr);
  // Taken before the push, while the slide is still laid out as the page on top.
  const QRect slidePlace = inStack(picture);
  ASSERT_FALSE(slidePlace.isEmpty());
  // The spy must listen before the push, or a quick landing could be missed.
  QSignalSpy landed(controller, &widgets::SharedElementController::landed);

  auto *screen = new GameScreen(tag, game, {}, nullptr);
  app.stack().push(screen, "game");
  // The flight is on record as soon as push returns; only its landing needs the event loop.
  ASSERT_TRUE(controller->lastFlight().has_value());
  EXPECT_EQ(controller->lastFlight()->tag, tag);
  EXPECT_EQ(controller->lastFlight()->from, slidePlace);
  ASSERT_TRUE(fixture::waitUntil([&] { return landed.count() == 1; }, 60000));
  // The target is compared after landing, when the game page has its final layout.
  EXPECT_EQ(controller->lastFlight()->to, inStack(screen->body()->board()));
  EXPECT_NE(controller->lastFlight()->to, slidePlace);
}

// Without a tag the controller has nothing to pair, though the slide's picture is still there, so
// the page must simply appear.
TEST_F(SlideToGame, AGamePageWithoutATagOpensWithoutAFlight) {
  app.stack().push(new GameScreen(std::nullopt, game, {}, nullptr), "game");
  QTest::qWait(20);
  EXPECT_FALSE(controller->lastFlight().has_value());
  EXPECT_FALSE(controller->flying());
}
