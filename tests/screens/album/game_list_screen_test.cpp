/*
 * Checks the list of saved games and the pages around it by clicking real widgets and then reading
 * the page, the store, the session and the error log. Most tests store games or queue puzzles
 * first, push a list page, act on it and poll until the effect shows, because saves, deletes,
 * pictures and adds finish later on the event loop. The workers are held, so the one source of new
 * puzzles is what a test files in the queue or returns in place of the dialog. Where nothing is
 * expected to happen, a test waits a fixed time before it looks. Two tests at the start check the
 * card layout arithmetic without any window.
 */
#include <QAbstractAnimation>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QStyleHints>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "game_fixture.h"
#include "l10n/app_localizations.h"
#include "models/album_session.h"
#include "models/app_settings.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "models/thumbnail_cache.h"
#include "screens/album/album_add_flow.h"
#include "screens/album/card_geometry.h"
#include "screens/album/difficulty_screen.h"
#include "screens/album/game_list_screen.h"
#include "screens/game/new_game_dialog.h"
#include "services/error_log.h"
#include "util/failure_message.h"
#include "util/puzzle_labels.h"
#include "widgets/album/album_row.h"
#include "widgets/album/cached_thumbnail.h"
#include "widgets/album/game_card.h"
#include "widgets/common/empty_hint.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/layout_markers.h"
#include "widgets/shell/page_stack.h"
#include "window_input.h"

using namespace screens;
using namespace puzzle;
using models::SavedGamePtr;
using screens::detail::CardGeometry;

namespace {

constexpr SudokuMapType kSquare = SudokuMapType::square;
constexpr SudokuAdjType kNormal = SudokuAdjType::normal;
constexpr SudokuDifficulty kHard = SudokuDifficulty::hard;

// Every entry has the same clues, so games made from it differ only in kind and uuid.
models::PuzzleQueueEntry entryOf(SudokuMapType map, SudokuAdjType adj, SudokuDifficulty d) {
  return {fixture::stateFromClues(fixture::kClassicPuzzle), std::vector<int>(9, 1), map, adj, d};
}

using fixture::uuidFor;

// An album over a temporary folder whose workers never start, with a page stack shown.
class AlbumPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.loadAlbumWithHeldWorkers());
    app.stack().push(new QWidget, "root");
    app.window().show();
  }

  // Saves n games of the kind, the first one newest.
  std::vector<SavedGamePtr> addGames(int n, SudokuDifficulty d = kHard) {
    std::vector<SavedGamePtr> made;
    for (int i = 0; i < n; ++i) {
      // The number is 100 times the difficulty plus the index: hard is 5, so its games are 500,
      // 501 and so on. A second call for the same difficulty repeats the uuids, and more than 100
      // games would run into the numbers of the next difficulty.
      SavedGamePtr game =
          savedGameFromEntry(entryOf(kSquare, kNormal, d), uuidFor(100 * int(d) + i));
      EXPECT_TRUE(fixture::waitFor(
          app.scope().store().save(game).then([](models::FileResult r) { return r.ok(); })));
      made.push_back(game);
    }
    return made;
  }

  // The page must be visible and laid out before a test clicks on it, hence the wait and the short
  // pause after it. A page that stays hidden is not reported here; the checks of the calling test
  // fail instead.
  GameListScreen *pushList(std::optional<QString> scrollTo = std::nullopt) {
    auto *page = new GameListScreen(kSquare, kNormal, kHard, std::move(scrollTo));
    app.stack().push(page, "list");
    fixture::waitUntil([page] { return page->isVisible(); }, 1000);
    QTest::qWait(10);
    return page;
  }

  // Gives null when the list has no card for the uuid. Tests look the card up again after each
  // change instead of keeping the pointer, as the list may have replaced its cards.
  widgets::GameCard *cardOf(GameListScreen &page, const QString &uuid) {
    for (widgets::GameCard *card : page.cards()) {
      if (card->game()->uuid == uuid) return card;
    }
    return nullptr;
  }

  // No packaged archive: the queues hold only what a test files.
  fixture::AppFixture app{
      QSize(400, 700), [](const QString &folder) {
        return widgets::AppScope::Options{folder, folder + "/queues", folder + "/no_archive.z"};
      }};
};

}  // namespace

// The widths follow from 16 on each side and 12 between tiles. A page of 400 leaves 368, and two
// columns give (368 - 12) / 2 = 178; a page of 1000 leaves 968, and five give (968 - 48) / 5 =
// 184.
TEST(CardGeometry, ColumnsAndTilesFollowThePageWidth) {
  const struct {
    int page, w, columns;
    double tile;
  } cases[] = {{400, 368, 2, 178}, {232, 200, 1, 200}, {1000, 968, 5, 184}, {100, 68, 1, 68}};
  for (const auto &c : cases) {
    const CardGeometry g = CardGeometry::forPage(c.page);
    EXPECT_EQ(g.width, c.w) << c.page;
    EXPECT_EQ(g.columns, c.columns) << c.page;
    EXPECT_DOUBLE_EQ(g.tile, c.tile) << c.page;
  }
  const CardGeometry g = CardGeometry::forPage(400);
  // With two columns, index 5 is in row 5 / 2 = 2. Its top is 16 + 2 x (178 + 12) = 396 and its
  // bottom 396 + 178 = 574.
  EXPECT_EQ(g.rowOf(5), 2);
  EXPECT_DOUBLE_EQ(g.top(5), 396);
  EXPECT_DOUBLE_EQ(g.bottom(5), 574);
}

// The target is the smallest move that shows the whole card: its bottom edge when it lies below
// the view, its top edge when it lies above, and nothing when it is already inside. At offset 350
// a view of 300 covers 350 to 650, which holds the card.
TEST(CardGeometry, ScrollsOnlyForACardOutsideTheView) {
  const CardGeometry g = CardGeometry::forPage(400);
  // Card 5 spans 396..574.
  const struct {
    int offset, view;
    std::optional<int> expect;
  } cases[] = {{0, 300, 574 - 300},
               {500, 300, 396},
               {350, 300, std::nullopt},
               {0, 600, std::nullopt},
               {0, 300, 274}};
  for (const auto &c : cases) {
    EXPECT_EQ(screens::detail::ensureVisibleTarget(g, 5, c.offset, c.view, 1000), c.expect)
        << c.offset;
  }
  // The target never exceeds the end of the scroll: 274 is wanted, but the bar goes no further
  // than 100.
  EXPECT_EQ(screens::detail::ensureVisibleTarget(g, 5, 0, 300, 100), 100);
}

TEST_F(AlbumPages, DifficultyRowsCountGamesAndATapMovesThePath) {
  addGames(2);
  auto *page = new DifficultyScreen(kSquare, kNormal);
  app.stack().push(page, "variant");
  // One row for each of the ten difficulties, in the order of the enum, so row 5 is hard, where
  // the games were saved, and row 4 is a neighbour without games.
  ASSERT_TRUE(fixture::waitUntil([page] { return page->rows().size() == 10; }));
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  EXPECT_EQ(page->rows()[5]->subtitle(), l10n.savedCountLabel(2));
  EXPECT_EQ(page->rows()[4]->subtitle(), l10n.savedCountLabel(0));
  EXPECT_EQ(page->rows()[5]->title(), l10n.difficultyHard());
  window_input::click(page->rows()[5]);
  EXPECT_EQ(app.scope().session().path(), models::AlbumPath(kSquare, kNormal, kHard));
  EXPECT_TRUE(page->rows()[5]->selected());
}

TEST_F(AlbumPages, CardsCarryTheExemplarFrameAndATapOpensTheSlide) {
  const auto games = addGames(3);
  // The second game is chosen so that a frame merely given to the first card would not pass.
  fixture::waitFor(
      app.scope().store().setExemplar(kSquare, kNormal, kHard, games[1]->uuid).then([] {
        return true;
      }));
  GameListScreen *page = pushList();
  ASSERT_EQ(page->cards().size(), 3u);
  EXPECT_TRUE(cardOf(*page, games[1]->uuid)->selected());
  EXPECT_FALSE(cardOf(*page, games[2]->uuid)->selected());
  window_input::click(cardOf(*page, games[2]->uuid));
  EXPECT_EQ(app.scope().session().path(),
            models::AlbumPath(kSquare, kNormal, kHard, games[2]->uuid));
  // The frame moves after the tap has returned, so the card is looked up afresh on each poll and
  // may be missing for a moment.
  ASSERT_TRUE(fixture::waitUntil([&] {
    widgets::GameCard *card = cardOf(*page, games[2]->uuid);
    return card && card->selected();
  }));
  EXPECT_FALSE(cardOf(*page, games[1]->uuid)->selected());
}

TEST_F(AlbumPages, InTwoPanesATapOpensTheGameAndConfirmedDeleteEmptiesThePane) {
  const auto games = addGames(2);
  // This mark is what makes the window count as two panes. The same tap now opens the game in the
  // session, where the test before saw it put the game's uuid into the path.
  widgets::SplitViewScope::mark(&app.window(), &app.scope().session());
  GameListScreen *page = pushList();
  const SavedGamePtr target = games[0];
  window_input::click(cardOf(*page, target->uuid));
  ASSERT_TRUE(fixture::waitUntil([&] {
    return app.scope().session().openGame() &&
           app.scope().session().openGame()->uuid == target->uuid;
  }));
  EXPECT_FALSE(app.scope().session().path().slide().has_value());

  // Long press and Cancel: nothing changes.
  window_input::longPress(cardOf(*page, target->uuid));
  ASSERT_TRUE(page->deleteDialog());
  window_input::click(page->deleteDialog()->findChild<QPushButton *>("cancel"));
  // Gives a delete started by mistake the time to reach the store and the list before both are
  // counted.
  QTest::qWait(50);
  EXPECT_EQ(page->cards().size(), 2u);
  EXPECT_EQ(app.scope().store().games().size(), 2u);
  ASSERT_TRUE(app.scope().session().openGame());

  // A picture is cached; confirming drops the game, its picture and the open game.
  ASSERT_TRUE(
      fixture::waitUntil([&] { return app.scope().thumbnails().imageFor(*target).has_value(); }));
  window_input::longPress(cardOf(*page, target->uuid));
  ASSERT_TRUE(fixture::waitUntil([&] { return page->deleteDialog() != nullptr; }));
  window_input::click(page->deleteDialog()->findChild<QPushButton *>("confirm"));
  ASSERT_TRUE(fixture::waitUntil([&] { return page->cards().size() == 1; }));
  // The open game is cleared separately from the card, so it gets a wait of its own.
  EXPECT_TRUE(fixture::waitUntil([&] { return !app.scope().session().openGame(); }));
  // This proves something only because the picture was seen in the cache before the delete.
  EXPECT_FALSE(app.scope().thumbnails().imageFor(*target).has_value());
  EXPECT_EQ(cardOf(*page, target->uuid), nullptr);
}

TEST_F(AlbumPages, BadgesShowTheCountTheCheckAndTheOrigin) {
  // The won game is a copy of the first one's fields. Without a new uuid it would replace that
  // game, and the list would show one card instead of two.
  models::SavedGameFields won = addGames(1)[0]->fields();
  won.uuid = uuidFor(900);
  won.userHasWon = true;
  won.origin =
      models::PuzzleOriginInfo{models::PuzzleOrigin::qrCode, {}, {}, models::Timestamp::now(), {}};
  fixture::waitFor(
      app.scope().store().save(models::SavedGame::make(won)).then([](auto) { return true; }));
  GameListScreen *page = pushList();
  ASSERT_EQ(page->cards().size(), 2u);
  // 500 is the uuid number addGames() gives the first hard game.
  widgets::GameCard *plain = cardOf(*page, uuidFor(500));
  widgets::GameCard *gold = cardOf(*page, uuidFor(900));
  EXPECT_FALSE(plain->badge()->showsCheck());
  EXPECT_EQ(plain->badge()->distance(), 51);
  EXPECT_EQ(plain->originBadge(), nullptr);
  EXPECT_TRUE(gold->badge()->showsCheck());
  ASSERT_NE(gold->originBadge(), nullptr);
  EXPECT_EQ(gold->originBadge()->origin(), models::PuzzleOrigin::qrCode);
}

TEST_F(AlbumPages, AScrollTargetOutsideTheViewIsScrolledTo) {
  // Twelve cards in two columns make six rows. On a page 400 wide the last row starts at 16 + 5 x
  // 190 = 966, well below a window 700 high.
  const auto games = addGames(12);
  // Newest first after a load; in this run the saved order stands.
  GameListScreen *page = pushList(games.back()->uuid);
  QScrollBar *bar = page->scrollArea()->verticalScrollBar();
  // The bar already has a value above zero in the middle of the animation, so its position counts
  // as final only when no animation under the page is running.
  const auto scrolling = [page] {
    const auto animations = page->findChildren<QAbstractAnimation *>();
    return std::any_of(animations.begin(), animations.end(), [](QAbstractAnimation *a) {
      return a->state() == QAbstractAnimation::Running;
    });
  };
  // Scrolled, to the end of the page's scroll.
  ASSERT_TRUE(fixture::waitUntil([&] { return bar->value() > 0 && !scrolling(); }, 60000));
  const int settled = bar->value();
  const QRect card = cardOf(*page, games.back()->uuid)->geometry();
  // The card's geometry is in the coordinates of the scrolled content, so it compares directly
  // with the bar's value. The view covers the range from that value to the value plus the
  // viewport's height.
  EXPECT_GE(card.top(), settled);
  EXPECT_LE(card.bottom(), settled + page->scrollArea()->viewport()->height() + 1);
  // One already in view: no scrolling.
  page->setScrollTo(cardOf(*page, games.back()->uuid)->game()->uuid);
  const QString inView = cardOf(*page, games.back()->uuid)->game()->uuid;
  // The target is cleared in between, so the second call is a change and not the same value set
  // twice.
  page->setScrollTo(std::nullopt);
  page->setScrollTo(inView);
  // Long enough for a wrongly started scroll to have moved the bar.
  QTest::qWait(400);
  EXPECT_EQ(bar->value(), settled);
}

TEST_F(AlbumPages, AnEmptyKindShowsTheHintThenGeneratesUntilAPuzzleArrives) {
  GameListScreen *page = pushList();
  EXPECT_TRUE(page->emptyHint()->isVisible());
  // Two quick clicks: one add.
  window_input::click(page->addButton());
  window_input::click(page->addButton());
  ASSERT_TRUE(fixture::waitUntil([&] { return page->addFlow().generating(); }));
  EXPECT_TRUE(page->generatingCard()->isVisible());
  EXPECT_FALSE(page->emptyHint()->isVisible());
  EXPECT_FALSE(page->addButton()->isVisible());
  // The page is left generating for a while, so the puzzle arrives during a wait and not at its
  // very start.
  QTest::qWait(600);
  app.scope().queue().file({entryOf(kSquare, kNormal, kHard)});
  ASSERT_TRUE(fixture::waitUntil([&] { return !page->addFlow().adding(); }, 60000));
  EXPECT_FALSE(page->addFlow().generating());
  ASSERT_EQ(app.scope().store().games().size(), 1u);
  const SavedGamePtr added = app.scope().store().games()[0];
  // The end of the add does not yet mean that the exemplar is set and the card built, so both are
  // polled. The first game of a kind that had none becomes its exemplar.
  ASSERT_TRUE(fixture::waitUntil([&] {
    SavedGamePtr e = app.scope().store().exemplarFor(kSquare, kNormal, kHard);
    return e && e->uuid == added->uuid && page->cards().size() == 1;
  }));
  EXPECT_TRUE(page->addButton()->isEnabled());
  EXPECT_EQ(widgets::currentFloatingMessage(page), QString());
}

TEST_F(AlbumPages, APageClosedWhileWaitingAddsAndSaysNothing) {
  GameListScreen *page = pushList();
  window_input::click(page->addButton());
  ASSERT_TRUE(fixture::waitUntil([&] { return page->addFlow().generating(); }));
  app.stack().pop();
  app.scope().queue().file({entryOf(kSquare, kNormal, kHard)});
  // Time enough for an add that outlived its page to find the puzzle. The depth of 1 below then
  // shows that nobody took it from the queue. The page pointer is not used after the pop.
  QTest::qWait(1200);
  EXPECT_TRUE(app.scope().store().games().empty());
  EXPECT_EQ(app.scope().queue().depth(kSquare, kNormal, kHard), 1);
  EXPECT_EQ(widgets::currentFloatingMessage(&app.window()), QString());
}

TEST_F(AlbumPages, AFailingSaveTellsOnceLogsAndGivesTheButtonBack) {
  // With a puzzle already queued the add goes straight on to the save, the step that is to fail,
  // instead of waiting for generation.
  app.scope().queue().file({entryOf(kSquare, kNormal, kHard)});
  GameListScreen *page = pushList();
  // The games folder is taken by a file: the game file cannot be written.
  const QString folder = app.scope().store().folder();
  ASSERT_TRUE(QDir(folder).removeRecursively());
  QFile taken(folder);
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.close();
  // The error log is shared by the whole process, so the entries already there are counted and
  // left out below.
  const size_t logged = services::ErrorLog::instance().entries().size();
  window_input::click(page->addButton());
  ASSERT_TRUE(fixture::waitUntil([&] { return !page->addFlow().adding(); }));
  EXPECT_TRUE(page->addButton()->isEnabled());
  const auto entries = services::ErrorLog::instance().entries();
  int addGameEntries = 0;
  // The start is held to the last entry, so at least one is looked at even if the log did not
  // grow. With 3 entries before and 4 now, only index 3 is read.
  for (size_t i = std::min(logged, entries.size() - 1); i < entries.size(); ++i) {
    if (entries[i].source == "add game") ++addGameEntries;
  }
  EXPECT_EQ(addGameEntries, 1);
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  // Only the first ten characters are compared, as the message goes on with a reason that this
  // test does not fix.
  EXPECT_TRUE(
      widgets::currentFloatingMessage(page).startsWith(l10n.gameListAddFailed(QString()).left(10)));
  QFile::remove(folder);
}

TEST_F(AlbumPages, AGameGeneratedIntoAnotherVariantIsSavedThereAndNamed) {
  // With this setting the add asks the dialog for its game instead of taking one from the queue.
  app.scope().settings().setManualGeneration(true);
  GameListScreen *page = pushList();
  // Replaces the dialog with a function that answers at once with a game of another variant and
  // difficulty. It keeps the uuid the flow passed in.
  page->addFlow().setGenerateFromDialog([](const DialogRunner &, SudokuMapType, SudokuAdjType,
                                           SudokuDifficulty, const QString &uuid) {
    models::PuzzleQueueEntry other =
        entryOf(SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::easy);
    return QtFuture::makeReadyFuture(savedGameFromEntry(other, uuid));
  });
  window_input::click(page->addButton());
  ASSERT_TRUE(fixture::waitUntil([&] { return !page->addFlow().adding(); }));
  ASSERT_EQ(app.scope().store().games().size(), 1u);
  const SavedGamePtr added = app.scope().store().games()[0];
  EXPECT_EQ(added->adjType, SudokuAdjType::xSudoku);
  ASSERT_TRUE(fixture::waitUntil([&] {
    SavedGamePtr e =
        app.scope().store().exemplarFor(kSquare, SudokuAdjType::xSudoku, SudokuDifficulty::easy);
    return e && e->uuid == added->uuid;
  }));
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  EXPECT_EQ(widgets::currentFloatingMessage(page),
            l10n.gameListAddedElsewhere(
                l10n.albumSectionTitle(l10n.variantSquareX(), l10n.difficultyEasy())));
  // The page still lists its own kind, so the new game gets no card here and there is nothing to
  // scroll to.
  EXPECT_TRUE(page->cards().empty());
  EXPECT_EQ(page->scrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(AlbumPages, MoreGamesThanTheCacheHoldsShowTheirPicturesAndThenRenderNoMore) {
  // Five more than the limit, so the cache cannot hold all the pictures at once.
  addGames(models::ThumbnailCache::kCapacity + 5);
  GameListScreen *page = pushList();
  ASSERT_EQ(page->cards().size(), size_t(models::ThumbnailCache::kCapacity + 5));
  // Asks the picture held by each card's own view, not the cache, which has dropped some of them
  // by then.
  const auto shown = [page] {
    return std::all_of(page->cards().begin(), page->cards().end(), [](widgets::GameCard *card) {
      auto *view = card->findChild<widgets::CachedThumbnail *>();
      return view != nullptr && view->image().has_value();
    });
  };
  ASSERT_TRUE(fixture::waitUntil(shown, 30000));
  // Pictures pushed out by the limit stay on their cards: nothing asks again.
  const models::ThumbnailCache &cache = app.scope().thumbnails();
  // Counted only once every card has its picture. If a card asked again for one that was dropped,
  // its render would push out another, and the count would keep rising during the wait.
  const int rendered = cache.rendersStarted();
  QTest::qWait(3000);
  EXPECT_EQ(cache.rendersStarted(), rendered);
  EXPECT_TRUE(shown());
}

TEST_F(AlbumPages, ADeleteThatFailsKeepsTheCardAndTellsThePlayer) {
  const auto games = addGames(2);
  GameListScreen *page = pushList();
  const SavedGamePtr target = games[0];
  // A folder that holds something stands where the game file was: it cannot be removed.
  const QString file = app.scope().store().gamePath(target->uuid);
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkpath(file + "/inside"));
  const size_t logged = services::ErrorLog::instance().entries().size();

  window_input::longPress(cardOf(*page, target->uuid));
  ASSERT_TRUE(fixture::waitUntil([&] { return page->deleteDialog() != nullptr; }));
  window_input::click(page->deleteDialog()->findChild<QPushButton *>("confirm"));
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  // A folder in the way is neither a full disk nor a missing permission, so the failure falls
  // under the general kind.
  const QString told =
      l10n.gameListDeleteFailed(util::failureMessage(l10n, util::FailureKind::other));
  ASSERT_TRUE(fixture::waitUntil([&] { return widgets::currentFloatingMessage(page) == told; }))
      << widgets::currentFloatingMessage(page).toStdString();
  EXPECT_EQ(page->cards().size(), 2u);
  EXPECT_NE(cardOf(*page, target->uuid), nullptr);
  EXPECT_EQ(app.scope().store().games().size(), 2u);
  const auto entries = services::ErrorLog::instance().entries();
  // The start is capped at the size, so the iterator cannot pass the end if the log has become
  // shorter. The path must appear in the message, which ties the entry to this game.
  EXPECT_TRUE(std::any_of(entries.begin() + static_cast<long>(std::min(logged, entries.size())),
                          entries.end(), [&file](const services::LoggedError &e) {
                            return e.source == "delete game" && e.message.contains(file);
                          }));

  // The game lives on: once the way is clear its next save writes.
  ASSERT_TRUE(QDir(file).removeRecursively());
  // Saving the same game object again shows that the failed delete left it usable.
  ASSERT_TRUE(fixture::waitFor(
      app.scope().store().save(target).then([](models::FileResult r) { return r.ok(); })));
  EXPECT_TRUE(QFileInfo::exists(file));
}

// A mouse user's secondary click asks to delete as a long press does; Cancel keeps the game.
TEST_F(AlbumPages, ASecondaryClickOnACardAsksToDeleteAsALongPressDoes) {
  const auto games = addGames(2);
  GameListScreen *page = pushList();
  // Pairs a gesture with a name for the trace, so that both run through the same steps. Each round
  // ends in Cancel and leaves two cards for the next.
  struct Case {
    const char *name;
    std::function<void(QWidget *)> press;
  };
  const Case cases[] = {
      {"long press", [](QWidget *card) { window_input::longPress(card); }},
      {"secondary click", [](QWidget *card) { window_input::secondaryClick(card); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.press(cardOf(*page, games[1]->uuid));
    ASSERT_TRUE(fixture::waitUntil([&] { return page->deleteDialog() != nullptr; }, 60000));
    // A secondary click is no tap: nothing opened.
    EXPECT_FALSE(app.scope().session().path().slide().has_value());
    window_input::click(page->deleteDialog()->findChild<QPushButton *>("cancel"));
    // The old dialog must be gone before the next round, or that round's wait would accept it
    // without a new press having worked.
    ASSERT_TRUE(fixture::waitUntil([&] { return page->deleteDialog() == nullptr; }, 60000));
    EXPECT_EQ(page->cards().size(), 2u);
  }
  // Cancel was tried with both gestures; this confirms a delete that began with a secondary click.
  window_input::secondaryClick(cardOf(*page, games[0]->uuid));
  ASSERT_TRUE(fixture::waitUntil([&] { return page->deleteDialog() != nullptr; }, 60000));
  window_input::click(page->deleteDialog()->findChild<QPushButton *>("confirm"));
  ASSERT_TRUE(fixture::waitUntil([&] { return page->cards().size() == 1; }));
  EXPECT_EQ(cardOf(*page, games[0]->uuid), nullptr);
}

// With puzzles waiting in the queue the add is quick; a second press before the first add
// has shown its game, or as the second press of a double click, adds nothing; a press after
// both adds one more.
TEST_F(AlbumPages, PressesOfAddBeforeTheNewGameShowsAddOneGame) {
  // One puzzle for each of the three rounds and one for the last press. A round that added two
  // games would find enough puzzles to do so and fail its count.
  for (int i = 0; i < 4; ++i) app.scope().queue().file({entryOf(kSquare, kNormal, kHard)});
  // Enough games that the first new one, last in the list, is scrolled to.
  addGames(12);
  GameListScreen *page = pushList();
  const size_t before = app.scope().store().games().size();
  // The second press comes at once, after 25 ms or after 120 ms, to catch the first add at
  // different stages.
  for (const int gapMs : {0, 25, 120}) {
    SCOPED_TRACE(gapMs);
    const size_t start = app.scope().store().games().size();
    window_input::click(page->addButton());
    QTest::qWait(gapMs);
    window_input::click(page->addButton());
    ASSERT_TRUE(fixture::waitUntil([&] { return !page->addFlow().adding(); }, 60000));
    // Waits past the double click interval, so the first press of the next round is not taken for
    // the second of a double click. A late second game would also show by then.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    EXPECT_EQ(app.scope().store().games().size(), start + 1);
  }
  window_input::click(page->addButton());
  // The list began with 12 games; three rounds and this press bring it to 16.
  ASSERT_TRUE(
      fixture::waitUntil([&] { return app.scope().store().games().size() == before + 4; }, 60000));
}

namespace {

// A narrow album pane keeps the difficulty whole in the title and shortens the variant
// first; a wide one shows the title whole.
TEST_F(AlbumPages, ANarrowTitleKeepsItsDifficultyWhole) {
  // The kinds differ in the length of their variant and difficulty names. With six languages and
  // three widths they make 54 cases.
  struct Kind {
    SudokuMapType map;
    SudokuAdjType adj;
    SudokuDifficulty difficulty;
  } kinds[] = {{SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::beyondHell},
               {kSquare, kNormal, SudokuDifficulty::quickie},
               {kSquare, kNormal, SudokuDifficulty::moderatelyEasy}};
  for (const char *language : {"en", "de", "es", "fr", "ja", "uk"}) {
    app.setLanguage(QString::fromLatin1(language));
    for (const Kind &kind : kinds) {
      auto *page = new GameListScreen(kind.map, kind.adj, kind.difficulty, std::nullopt);
      app.stack().push(page, "list");
      fixture::waitUntil([page] { return page->isVisible(); }, 1000);
      // Texts are read from the page after the language is set, so the expected title is in the
      // same language as the one shown.
      const AppLocalizations &t = *AppLocalizations::of(page);
      const QString difficulty = util::localized(t, kind.difficulty);
      const QString full = t.albumSectionTitle(
          util::localizedVariant(t, kind.map, kind.adj).value_or(QString()), difficulty);
      auto *title = page->findChild<QLabel *>(QStringLiteral("appBarTitle"));
      ASSERT_NE(title, nullptr);
      for (int width : {360, 420, 1024}) {
        SCOPED_TRACE(testing::Message() << language << " " << full.toStdString() << " " << width);
        app.window().resize(width, 700);
        // The title is fitted to its label after the resize, so the layout gets a moment before
        // the text is read.
        QTest::qWait(20);
        QCoreApplication::processEvents();
        const QString shown = title->text();
        // The difficulty stands last in the full title, so a title cut at its end would fail here.
        EXPECT_TRUE(shown.endsWith(difficulty)) << shown.toStdString();
        // Measured with the label's own font: the shortened text must truly fit, not be clipped by
        // the label.
        EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(shown),
                  title->contentsRect().width());
        if (width == 1024) {
          EXPECT_EQ(shown, full);
        }
      }
      // Each kind gets a fresh page, and the old one leaves the stack before the next is pushed.
      app.stack().pop();
      QTest::qWait(10);
    }
  }
  app.setLanguage(QStringLiteral("en"));
}

}  // namespace
