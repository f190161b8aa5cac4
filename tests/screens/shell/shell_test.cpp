/*
 * Drives the whole application through its window and checks layout choice, album navigation, the
 * open game, incoming links, settings, failed writes and closing. Most tests build a Shell, which
 * runs the real app over a temporary folder, then move the session or click widgets and wait for
 * the page stacks to follow. The session's path and open game decide which album pages exist, so
 * tests compare both the path and the page keys. Work finishes on other threads, so results are
 * awaited with waitUntil and not read straight after a call. Write failures are staged either by
 * FullDisk for one scope or by a folder standing in a game file's place.
 */
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QWindow>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "app_fixture.h"
#include "full_disk.h"
#include "game_fixture.h"
#include "stall_meter.h"
#include "window_input.h"
#include "l10n/app_localizations.h"
#include "models/album_session.h"
#include "models/folder_writer.h"
#include "models/thumbnail_cache.h"
#include "puzzle/game/puzzle_engine.h"
#include "screens/album/game_list_screen.h"
#include "screens/album/paged_view.h"
#include "screens/album/slideshow_screen.h"
#include "screens/album/startup.h"
#include "screens/editable_grid/editable_grid_screen.h"
#include "screens/game/game_keypads.h"
#include "screens/game/game_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/sharing/import_screen.h"
#include "screens/shell/album_navigator.h"
#include "screens/shell/grivelle_app.h"
#include "screens/shell/layout_host.h"
#include "screens/shell/phone_shell.h"
#include "screens/shell/split_view_shell.h"
#include "services/error_log.h"
#include "theme/app_theme.h"
#include "widgets/album/game_card.h"
#include "widgets/board/cell_widget.h"
#include "widgets/board/puzzle_grid.h"
#include "widgets/common/empty_hint.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/layout_markers.h"
#include "widgets/shell/settings_action.h"
#include "util/work_pool.h"

using namespace fixture;
using namespace models;
using namespace screens;
using namespace widgets;

namespace {

// The prefix plus the clues as one string. The size is passed along, so the conversion doesn't
// depend on a closing null character.
const QString kLink = QStringLiteral("grivelle://import?c=") +
                      QString::fromLatin1(kClassicPuzzle.data(), kClassicPuzzle.size());

// Games differ by uuid, kind and difficulty but share one puzzle. The same n gives the same uuid,
// so a test can call gameOf(7) twice and compare. The distance of 51 has to agree with the open
// cells of kClassicPuzzle, since later tests expect the engine to count 50 after one digit.
SavedGamePtr gameOf(int n, SudokuMapType map = SudokuMapType::square,
                    SudokuAdjType adj = SudokuAdjType::normal,
                    SudokuDifficulty difficulty = SudokuDifficulty::hard) {
  SavedGameFields fields;
  fields.uuid = fixture::uuidFor(n);
  fields.mapType = map;
  fields.adjType = adj;
  fields.difficulty = difficulty;
  fields.puzzleBytes = stateFromClues(kClassicPuzzle);
  fields.distance = 51;
  return SavedGame::make(fields);
}

// Steps that touch neither an engine nor a disk.
AlbumSteps quietSteps() {
  AlbumSteps steps;
  // Both futures are ready when returned, so opening a game in a session with these steps waits
  // for no outside work.
  steps.writeBackTo = [](const SavedGamePtr &) { return QtFuture::makeReadyFuture(FileResult{}); };
  steps.recordFor = [](const SavedGamePtr &game) { return game; };
  steps.loadInto = [](const SavedGamePtr &) { return true; };
  steps.stopGenerating = [] { return QtFuture::makeReadyFuture(); };
  return steps;
}

// True means the future ended within waitUntil's time limit. The FileResult inside isn't looked
// at, so a step that ended with an error passes here too.
bool finished(const QFuture<FileResult> &future) {
  return waitUntil([&] { return future.isFinished(); });
}

// The app as main builds it, over a temporary storage folder, shown and with its
// settings read.
class Shell {
 public:
  // Without an archive the queues start empty, so workers have puzzles to make.
  explicit Shell(QSize size = QSize(1024, 700), bool show = true, bool withArchive = true) {
    // Qt needs its application object before any widget exists, so this comes before the app is
    // built. The scheme is reset as well, because an earlier test may have left another one
    // selected.
    ensureWidgetApplication();
    theme::AppTheme::select(u"earthy");
    // Names a file that was never put in the fresh folder, so there is no archive to fill the
    // queues from. An empty string leaves the choice to the app.
    const QString archive = withArchive ? QString() : dir_.path() + QStringLiteral("/none.z");
    app_ = std::make_unique<GrivelleApp>(AppScope::Options{dir_.path(), {}, archive});
    app_->resize(size);
    if (show) {
      app_->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(app_.get()));
    }
    // The layout host shows bare background until the settings are read, so the accessors below
    // would find no layout before this wait ends.
    EXPECT_TRUE(waitUntil([this] { return settings().loaded(); }));
  }
  ~Shell() { quit(); }
  // Closes the app as quitting does: pages first, then the app-wide objects.
  void quit() {
    // The order matters. The app goes first, so its pages can still hand over their last writes;
    // then those writes are waited for, while the temporary folder exists; then widgets queued for
    // deletion are removed. A second call, as from the destructor, finds app_ empty and does no
    // harm.
    app_.reset();
    FolderWriter::shared().waitForPending();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  GrivelleApp &app() { return *app_; }
  bool running() const { return app_ != nullptr; }
  AlbumSession &session() { return app_->scope().session(); }
  AppSettings &settings() { return app_->scope().settings(); }
  LayoutHost &host() { return *app_->layoutHost(); }
  PageStack &root() { return *app_->rootStack(); }
  // Null when the one-pane layout or the bare background shows, so tests use this and phone() to
  // ask which layout is up.
  SplitViewShell *split() { return dynamic_cast<SplitViewShell *>(host().shown()); }
  PhoneShell *phone() { return dynamic_cast<PhoneShell *>(host().shown()); }
  // The album navigator and its page stack of whichever layout shows.
  AlbumNavigator &navigator() {
    // Needs a layout on show: with no split view, phone() is taken to be there. The result belongs
    // to the present layout, so ask again after a resize that switches it.
    if (split() != nullptr) return *split()->navigator();
    return *phone()->navigator();
  }
  PageStack &album() { return *navigator().stack(); }
  void resize(QSize size) {
    app_->resize(size);
    // Lets the host handle the resize before returning, so callers can test for the new layout on
    // their next line.
    QCoreApplication::processEvents();
  }
  // Opens the game through the session and waits for it.
  void open(const SavedGamePtr &game) { ASSERT_TRUE(finished(session().open(game))); }

 private:
  // Declared before app_, so it is destroyed after it: the folder must outlast the app that writes
  // to it.
  QTemporaryDir dir_;
  std::unique_ptr<GrivelleApp> app_;
};

// A page that holds work the player would lose.
class UnsavedPage : public QWidget, public PageCloseGuard {
 public:
  // Enough to make an incoming link ask before it replaces this page.
  bool hasUnsavedWork() const override { return true; }
};

// A page that never lets itself be closed.
class RefusingPage : public QWidget, public PageCloseGuard {
 public:
  bool mayClose() override {
    // Counts the requests, so a test can tell a page that was asked and refused from one that was
    // passed over.
    ++asked;
    return false;
  }
  int asked = 0;
};

QStringList keysOf(const std::vector<AlbumPage> &pages) {
  QStringList keys;
  for (const AlbumPage &page : pages) keys << page.key;
  return keys;
}

}  // namespace

TEST(LayoutHost, ChoosesTheLayoutByTheSplitSettingAndTheWindowsShorterSide) {
  struct Case {
    QSize size;
    bool splitView;
    LayoutHost::Choice choice;
  };
  // The shorter side decides, with 600 still enough for two panes: 600x600 splits, while 599x1024
  // and 1024x590 don't, however long their other side. With the setting off, a large window stays
  // in one pane.
  const Case cases[] = {
      {QSize(1024, 700), true, LayoutHost::Choice::split},
      {QSize(1024, 590), true, LayoutHost::Choice::phone},
      {QSize(1024, 700), false, LayoutHost::Choice::phone},
      {QSize(600, 600), true, LayoutHost::Choice::split},
      {QSize(599, 1024), true, LayoutHost::Choice::phone},
  };
  for (const Case &c : cases) {
    Shell shell(c.size);
    // The setting changes after the layout was first chosen, so this also tests that the host
    // chooses again while running.
    shell.settings().setSplitView(c.splitView);
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.host().choice(), c.choice) << c.size.width() << "x" << c.size.height();
    EXPECT_NE(shell.host().shown(), nullptr);
  }
}

TEST(LayoutHost, ShowsOnlyTheSchemesBackgroundUntilTheSettingsAreRead) {
  AppFixture fixture;
  theme::AppTheme::select(u"earthy");
  // The settings are made here and read on the thread pool, which is kept busy.
  util::WorkPool &pool = util::sharedPool();
  // Jobs on the pool hold this by reference, so it has to outlive them. The checks before the
  // release are EXPECT and not ASSERT: an early return would destroy the semaphore with the jobs
  // still blocked on it.
  QSemaphore release;
  const int threads = pool.maxThreadCount();
  // One blocked job for each thread the pool may run leaves none free for the settings read, so
  // the host is held in its waiting state for as long as the test needs.
  for (int i = 0; i < threads; ++i) pool.start([&release] { release.acquire(); });
  LayoutHost host(fixture.scope());
  QCoreApplication::processEvents();
  EXPECT_FALSE(fixture.scope().settings().loaded());
  EXPECT_EQ(host.choice(), LayoutHost::Choice::background);
  EXPECT_EQ(host.shown(), nullptr);
  host.resize(200, 100);
  EXPECT_EQ(host.grab().toImage().pixelColor(100, 50), theme::AppTheme::bg());
  theme::AppTheme::select(u"midnight");
  // The same host is drawn again without being rebuilt, so its background has to follow the scheme
  // at paint time.
  EXPECT_EQ(host.grab().toImage().pixelColor(100, 50), theme::AppTheme::bg());
  theme::AppTheme::select(u"earthy");
  // Frees as many permits as jobs were started. The settings read can then run, and the first
  // layout appears.
  release.release(threads);
  EXPECT_TRUE(waitUntil([&] { return host.shown() != nullptr; }));
}

TEST(LayoutHost, ASettingsChangeThatKeepsTheLayoutKeepsItsWidgets) {
  Shell shell;
  // The widget's address is compared later: a rebuilt layout would look alike but lose scroll
  // positions and the game screen's state.
  QWidget *before = shell.host().shown();
  shell.settings().setSoundEffects(false);
  shell.settings().setAlbumSlideshow(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(shell.host().shown(), before);
}

TEST(AlbumPages, KeysFollowThePathAndTheOpenGame) {
  ensureWidgetApplication();
  const SavedGamePtr game = gameOf(7, SudokuMapType::square, SudokuAdjType::xSudoku);
  // Each level's key extends the one above it: album, then map and adjacency, then difficulty,
  // then slides. The game page alone has a key outside this chain, made from the session's
  // generation number.
  const QString variant = QStringLiteral("album/square.xSudoku");
  const QString list = variant + QStringLiteral("/hard");
  struct Case {
    const char *what;
    AlbumPath path;
    bool open;
    bool slideshow;
    bool inPane;
    QStringList keys;
  };
  const AlbumPath hard(SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::hard);
  const AlbumPath slide = hard.withSlide(game->uuid);
  // Two rules show in the rows. In the pane, slides appear only with the slideshow setting on and
  // the open game is left out; in one pane, slides appear whatever the setting and the game goes
  // on top. A map without adjacency adds no page of its own.
  const Case cases[] = {
      {"home", AlbumPath(), false, false, false, {"album"}},
      {"map without adjacency",
       AlbumPath(SudokuMapType::square, std::nullopt),
       false,
       false,
       false,
       {"album"}},
      {"a kind", hard, false, false, false, {"album", variant, list}},
      {"a slide in one pane",
       slide,
       false,
       false,
       false,
       {"album", variant, list, list + "/slides"}},
      {"a slide in the pane without slideshow",
       slide,
       false,
       false,
       true,
       {"album", variant, list}},
      {"a slide in the pane with slideshow",
       slide,
       false,
       true,
       true,
       {"album", variant, list, list + "/slides"}},
      {"open game in one pane",
       slide,
       true,
       false,
       false,
       {"album", variant, list, list + "/slides", "game/1"}},
      {"open game in the pane",
       slide,
       true,
       true,
       true,
       {"album", variant, list, list + "/slides"}},
  };
  for (const Case &c : cases) {
    AlbumSession session(quietSteps());
    if (c.open) {
      ASSERT_TRUE(finished(session.open(game)));
    }
    // Comes after the open, so the path under test is the one in the row, whatever opening a game
    // did to it.
    session.goTo(c.path);
    EXPECT_EQ(keysOf(albumPages(session, c.slideshow, c.inPane)), c.keys) << c.what;
  }
}

TEST(AlbumPages, PagesCarryWhatTheirScreensAreBuiltWith) {
  ensureWidgetApplication();
  const SavedGamePtr game = gameOf(3);
  const AlbumPath hard(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard);
  AlbumSession session(quietSteps());
  // Six opens here and one below bring the generation to 7. That number returns as the key game/7,
  // which proves the key comes from the count and isn't fixed at 1.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(finished(session.open(gameOf(100 + i))));
  ASSERT_TRUE(finished(session.open(game)));
  ASSERT_EQ(session.generation(), 7);

  // The slide's game is the scroll target when the pane shows no slides.
  session.goTo(hard.withSlide(game->uuid));
  // The last two arguments are the slideshow setting and whether the pages are for the pane. With
  // false and true the slides page is left out, so the last page is the difficulty list.
  std::vector<AlbumPage> pane = albumPages(session, false, true);
  // build() hands over a bare pointer, held here so the page is freed. It is declared after the
  // session, so it goes first and doesn't outlive it.
  std::unique_ptr<QWidget> listPage(pane.back().build());
  ASSERT_NE(dynamic_cast<GameListScreen *>(listPage.get()), nullptr);
  EXPECT_EQ(dynamic_cast<GameListScreen *>(listPage.get())->scrollTo(), game->uuid);
  EXPECT_EQ(albumLevelOf(listPage.get()), AlbumLevel::difficulty);

  // Above the slides the game's board carries the slide's tag; above the list it has none.
  std::vector<AlbumPage> pages = albumPages(session, false, false);
  EXPECT_EQ(pages.back().key, QStringLiteral("game/7"));
  std::unique_ptr<QWidget> gamePage(pages.back().build());
  auto *screen = dynamic_cast<GameScreen *>(gamePage.get());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->boardTag(), QStringLiteral("slide_grid_") + game->uuid);
  EXPECT_EQ(screen->albumSession(), &session);
  // A game page has no album level, unlike the list above, which reports its difficulty level.
  EXPECT_EQ(albumLevelOf(gamePage.get()), std::nullopt);

  session.goTo(hard);
  pages = albumPages(session, false, false);
  std::unique_ptr<QWidget> plainGame(pages.back().build());
  EXPECT_EQ(dynamic_cast<GameScreen *>(plainGame.get())->boardTag(), std::nullopt);
}

TEST(SplitViewShell, AlbumPaneWidths) {
  // Widths of 200 and 700 both give 300, so narrow windows share a floor. At 1000 the pane takes
  // 38 percent, 380; the same share of 1400 would be 532, but the pane is held to 460.
  const std::pair<int, int> cases[] = {{700, 300}, {1000, 380}, {1400, 460}, {200, 300}};
  for (const auto &[window, pane] : cases) EXPECT_EQ(albumPaneWidth(window), pane) << window;
  // Checks the function against a real window. The width of 200 is left out, since a side under
  // 600 gives the one-pane layout and there would be no album pane to measure.
  for (const auto &[window, pane] :
       {std::pair(700, 300), std::pair(1000, 380), std::pair(1400, 460)}) {
    Shell shell(QSize(window, 700));
    ASSERT_NE(shell.split(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return shell.split()->albumPane()->width() == pane; }))
        << window << ": " << shell.split()->albumPane()->width();
  }
}

TEST(AlbumNavigator, BackClosesAlbumPagesAndCutsThePathAtHomeNothing) {
  // A height of 590 is under the limit of 600, so this runs in one pane, where slides get a page
  // with the slideshow setting off.
  Shell shell(QSize(1024, 590));
  ASSERT_NE(shell.phone(), nullptr);
  const QString uuid = gameOf(1)->uuid;
  shell.session().goTo(
      AlbumPath(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, uuid));
  // The full path gives four pages: album, variant, list and slides. The steps below remove one at
  // a time.
  ASSERT_EQ(shell.album().depth(), 4);

  // The slides page's own back arrow.
  auto *bar = shell.album().topPage()->findChild<AppBar *>();
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar->backButton(), Qt::LeftButton);
  EXPECT_EQ(shell.album().depth(), 3);
  // The page stack and the session have to agree: closing the slides page also cuts the slide from
  // the path, or the next rebuild would bring the page back.
  EXPECT_EQ(shell.session().path(),
            AlbumPath(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy));

  EXPECT_TRUE(shell.app().back());
  EXPECT_EQ(shell.session().path(), AlbumPath(SudokuMapType::square, SudokuAdjType::normal));
  // Leaving the list also drops the game it was to scroll to, so a later visit doesn't jump to an
  // old slide.
  EXPECT_EQ(shell.session().scrollTo(), std::nullopt);
  EXPECT_EQ(shell.album().depth(), 2);

  EXPECT_TRUE(shell.app().back());
  EXPECT_EQ(shell.session().path(), AlbumPath());
  // False means nobody took the request. At home the album has nothing to close, and the window is
  // left as it was.
  EXPECT_FALSE(shell.app().back());
  EXPECT_EQ(shell.album().keys(), QStringList{QStringLiteral("album")});
  EXPECT_TRUE(shell.app().isVisible());
}

TEST(AlbumNavigator, BackOnTheGamePageLeavesTheGameThroughTheSession) {
  Shell shell(QSize(1024, 590));
  shell.open(gameOf(2));
  ASSERT_TRUE(waitUntil([&] { return shell.album().keys().last().startsWith("game/"); }));
  EXPECT_TRUE(shell.app().back());  // asked; the game page itself refuses and leaves
  // The answer of back() says only that the request was taken, not that the game is gone. This
  // call gives the test a future to wait on before it looks at the pages.
  ASSERT_TRUE(finished(shell.session().leave()));
  EXPECT_TRUE(waitUntil([&] { return !shell.album().keys().last().startsWith("game/"); }));
  EXPECT_EQ(shell.session().openGame(), nullptr);
}

TEST(AlbumNavigator, ABackClosesOnlyTheTopAlbumPageAndAtHomeGoesToTheEnclosingPage) {
  struct Case {
    const char *layout;
    QSize size;
  };
  for (const Case &c : {Case{"one pane", QSize(1024, 590)}, Case{"two panes", QSize(1024, 700)}}) {
    SCOPED_TRACE(c.layout);
    Shell shell(c.size);
    AlbumNavigator &navigator = shell.navigator();
    // At home the inner stack can't pop and the page around it may leave. The two answers are
    // opposites at each point checked in this test.
    EXPECT_FALSE(navigator.innerCanPop());
    EXPECT_TRUE(navigator.mayLeave());
    // Both spies start before the first move, because the exact counts checked below include the
    // moves on the way in.
    QSignalSpy turns(&navigator, &AlbumNavigator::innerCanPopChanged);
    QSignalSpy moves(&navigator, &AlbumNavigator::navigated);

    shell.session().goTo(AlbumPath(SudokuMapType::square, SudokuAdjType::normal));
    shell.session().goTo(
        AlbumPath(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard));
    ASSERT_EQ(shell.album().depth(), 3);
    EXPECT_TRUE(navigator.innerCanPop());
    EXPECT_FALSE(navigator.mayLeave());

    // Depth goes from 3 to 2 to 1 while the root stays at 1. A back that reached both stacks would
    // change the root as well.
    for (int depth : {2, 1}) {
      EXPECT_TRUE(shell.app().back());
      EXPECT_EQ(shell.album().depth(), depth);
      EXPECT_EQ(shell.root().depth(), 1);
      EXPECT_EQ(shell.root().topPage(), &shell.host());
    }
    EXPECT_EQ(shell.session().path(), AlbumPath());
    EXPECT_FALSE(navigator.innerCanPop());
    EXPECT_TRUE(navigator.mayLeave());
    // Told only when the answer turned: on at the second page, off back at home.
    ASSERT_EQ(turns.count(), 2);
    EXPECT_TRUE(turns.at(0).at(0).toBool());
    EXPECT_FALSE(turns.at(1).at(0).toBool());
    // Two calls of goTo and two backs make four moves. The change of innerCanPop is told only
    // twice, because going from the second page to the third and back leaves its answer the same.
    EXPECT_EQ(moves.count(), 4);

    // Home: the action is left to the enclosing page, the root's first, which stays.
    EXPECT_FALSE(shell.app().back());
    EXPECT_EQ(shell.album().keys(), QStringList{QStringLiteral("album")});
    EXPECT_EQ(shell.root().depth(), 1);
    EXPECT_EQ(shell.root().topPage(), &shell.host());
    EXPECT_TRUE(shell.app().isVisible());
  }
}

TEST(AlbumNavigator, APageOverTheAlbumTakesTheBackBeforeTheAlbumDoes) {
  Shell shell(QSize(1024, 590));
  const AlbumPath variant(SudokuMapType::irregular, SudokuAdjType::xSudoku);
  shell.session().goTo(variant);
  ASSERT_EQ(shell.album().depth(), 2);
  // This page lies on the root stack, above the host that holds the album, so the root has to be
  // asked first.
  shell.root().push(new QWidget, QStringLiteral("over"));
  EXPECT_TRUE(shell.app().back());
  EXPECT_EQ(shell.root().depth(), 1);
  EXPECT_EQ(shell.album().depth(), 2);
  // The path is checked along with the depth: one back must not close the upper page and cut the
  // album's path too.
  EXPECT_EQ(shell.session().path(), variant);
}

TEST(AlbumNavigator, TheMouseBackButtonClosesTheTopAlbumPage) {
  Shell shell(QSize(1024, 590));
  shell.session().goTo(AlbumPath(SudokuMapType::square, SudokuAdjType::normal));
  ASSERT_EQ(shell.album().depth(), 2);
  // The click goes to the app window and not to a page, so it has to be turned into the same
  // request that app().back() makes.
  QTest::mouseClick(&shell.app(), Qt::BackButton);
  EXPECT_EQ(shell.album().keys(), QStringList{QStringLiteral("album")});
  EXPECT_EQ(shell.session().path(), AlbumPath());
  // At home a further click changes nothing; it must not close the window or remove the root's
  // first page.
  QTest::mouseClick(&shell.app(), Qt::BackButton);
  EXPECT_EQ(shell.album().depth(), 1);
  EXPECT_EQ(shell.root().depth(), 1);
  EXPECT_TRUE(shell.app().isVisible());
}

TEST(AlbumNavigator, ARefusingTopPageKeepsTheAlbumAndTheRoot) {
  struct Case {
    const char *layout;
    QSize size;
  };
  for (const Case &c : {Case{"one pane", QSize(1024, 590)}, Case{"two panes", QSize(1024, 700)}}) {
    SCOPED_TRACE(c.layout);
    Shell shell(c.size);
    const AlbumPath variant(SudokuMapType::square, SudokuAdjType::xSudoku);
    shell.session().goTo(variant);
    // Pushed straight onto the stack, so the session's path knows nothing of it. That is why the
    // path is expected to stay at the variant throughout.
    auto *refusing = new RefusingPage;
    shell.album().push(refusing, QStringLiteral("refusing"));
    const QStringList keys = shell.album().keys();
    // True although no page closes: a refusal still uses up the request. Otherwise it would be
    // passed on to the root, which might close something there.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(shell.app().back());
    EXPECT_EQ(refusing->asked, 2);
    EXPECT_EQ(shell.album().keys(), keys);
    EXPECT_EQ(shell.album().topPage(), refusing);
    EXPECT_EQ(shell.root().depth(), 1);
    EXPECT_EQ(shell.session().path(), variant);
    EXPECT_TRUE(shell.navigator().innerCanPop());
  }
}

TEST(AlbumNavigator, TheGamePageRefusesTheBackAndOnlyItGoesWhenTheGameIsLeft) {
  Shell shell(QSize(1024, 590));
  const AlbumPath list(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard);
  shell.session().goTo(list);
  shell.open(gameOf(3));
  ASSERT_TRUE(waitUntil([&] { return shell.album().keys().last().startsWith("game/"); }));
  // Copied while the game page is on top. Dropping its last entry later gives the expected keys,
  // which proves that no other page went along with the game.
  QStringList keys = shell.album().keys();
  QWidget *game = shell.album().topPage();
  // The page stays at first because the game has to be written back before it closes; the session
  // takes the page away once that is done.
  EXPECT_TRUE(shell.app().back());
  EXPECT_EQ(shell.album().keys(), keys);
  EXPECT_EQ(shell.album().topPage(), game);
  EXPECT_EQ(shell.root().depth(), 1);
  ASSERT_TRUE(finished(shell.session().leave()));
  keys.removeLast();
  EXPECT_TRUE(waitUntil([&] { return shell.album().keys() == keys; }));
  EXPECT_EQ(shell.root().depth(), 1);
}

TEST(LayoutSwitch, AResizeAcross600WithAGameOpenKeepsPathAndGame) {
  Shell shell(QSize(1024, 700));
  ASSERT_NE(shell.split(), nullptr);
  const SavedGamePtr game = gameOf(4, SudokuMapType::square, SudokuAdjType::xSudoku);
  shell.open(game);
  // In two panes the game goes to the right and the album stack keeps its single page.
  ASSERT_TRUE(waitUntil([&] { return dynamic_cast<GameScreen *>(shell.split()->gamePane()); }));
  EXPECT_EQ(shell.album().depth(), 1);  // the pane never holds the game

  shell.resize(QSize(1024, 590));
  ASSERT_NE(shell.phone(), nullptr);
  // The path follows the game when the window turns to one pane. Nobody visited the list or the
  // slides, yet all the pages under the game appear, so that back leads through them.
  const QString list = QStringLiteral("album/square.xSudoku/hard");
  EXPECT_EQ(shell.album().keys(),
            QStringList({"album", "album/square.xSudoku", list, list + "/slides",
                         "game/" + QString::number(shell.session().generation())}));
  auto *screen = dynamic_cast<GameScreen *>(shell.album().topPage());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->savedGame()->uuid, game->uuid);

  shell.resize(QSize(1024, 700));
  ASSERT_NE(shell.split(), nullptr);
  // The screen is looked up again because the earlier pointer belonged to the one-pane layout. The
  // game is compared by uuid, as the widget may be a new one.
  auto *again = dynamic_cast<GameScreen *>(shell.split()->gamePane());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->savedGame()->uuid, game->uuid);
  EXPECT_EQ(shell.session().openGame()->uuid, game->uuid);
  // The pane shows no slides while the slideshow setting is off.
  EXPECT_EQ(shell.album().depth(), 3);
}

TEST(LayoutSwitch, WithoutAGameAndSlideshowOffTheSlideIsDroppedForTheListsScroll) {
  Shell shell(QSize(1024, 700));
  const QString uuid = gameOf(5)->uuid;
  shell.session().goTo(
      AlbumPath(SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::hell, uuid));
  // A slide in the path isn't shown in the pane with the slideshow off, so three pages stand:
  // album, variant and list.
  EXPECT_EQ(shell.album().depth(), 3);
  shell.resize(QSize(1024, 590));
  ASSERT_NE(shell.phone(), nullptr);
  // One pane would show the slide as a page the player never opened. The switch cuts it from the
  // path, and its game is kept as the place the list scrolls to.
  EXPECT_EQ(shell.session().path().slide(), std::nullopt);
  ASSERT_EQ(shell.album().depth(), 3);
  auto *list = dynamic_cast<GameListScreen *>(shell.album().topPage());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->scrollTo(), uuid);
}

TEST(LayoutSwitch, OnePaneFollowsEachNewGameButNotOtherNotifications) {
  Shell shell(QSize(1024, 590));
  shell.open(gameOf(6, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy));
  EXPECT_EQ(shell.session().path().difficulty(), SudokuDifficulty::easy);
  shell.open(
      gameOf(7, SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::vicious));
  // The path takes all four parts from the new game, its uuid as the slide included, even though
  // the first game lay in another variant.
  EXPECT_EQ(shell.session().path(), AlbumPath(SudokuMapType::irregular, SudokuAdjType::xSudoku,
                                              SudokuDifficulty::vicious, gameOf(7)->uuid));
  EXPECT_TRUE(shell.album().keys().last().startsWith("game/"));
  // The game is still open here. If the layout copied the game's path at each notification and not
  // just for a new game, this move home would be undone at once.
  shell.session().goTo(AlbumPath());
  EXPECT_EQ(shell.session().path(), AlbumPath());
}

TEST(AlbumHandle, TheTwoPaneLayoutAttachesForItsLife) {
  Shell shell(QSize(1024, 700));
  AlbumHandle &handle = shell.app().scope().handle();
  EXPECT_EQ(handle.session(), &shell.session());
  // The handle's navigator is compared with the page stack and not with the AlbumNavigator around
  // it.
  EXPECT_EQ(handle.navigator(), &shell.album());
  shell.resize(QSize(1024, 590));
  // Cleared when the two-pane layout goes. A stale pointer here would lead into deleted widgets.
  EXPECT_EQ(handle.session(), nullptr);
  EXPECT_EQ(handle.navigator(), nullptr);
}

TEST(AlbumHandle, ShowInAlbumInTheTwoPaneLayoutKeepsTheOpenGame) {
  Shell shell(QSize(1024, 700));
  const SavedGamePtr open = gameOf(8);
  shell.open(open);
  // Stands for the page the new game came from; showing the game in the album has to close it,
  // which the root's depth of 1 confirms.
  shell.root().push(new ImportScreen, QStringLiteral("import"));
  const SavedGamePtr added =
      gameOf(9, SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::quickie);
  shell.app().scope().handle().showInAlbum(shell.root(), shell.session(), *added);
  EXPECT_EQ(shell.root().depth(), 1);
  // finished() takes a future of FileResult, so an empty result is attached to the one that tells
  // when the session has drained. Checking sooner could miss a close of the game that was still to
  // come.
  ASSERT_TRUE(finished(shell.session().drained().then([] { return FileResult{}; })));
  EXPECT_EQ(shell.session().openGame()->uuid, open->uuid);
  EXPECT_NE(dynamic_cast<GameScreen *>(shell.split()->gamePane()), nullptr);
  auto *list = dynamic_cast<GameListScreen *>(shell.album().topPage());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->difficulty(), SudokuDifficulty::quickie);
  EXPECT_EQ(list->scrollTo(), added->uuid);
}

TEST(AlbumHandle, ShowInAlbumInOnePaneWritesTheOpenGameBackAndClosesIt) {
  Shell shell(QSize(1024, 590));
  const SavedGamePtr open = gameOf(10);
  shell.open(open);
  const QString file = shell.app().scope().store().gamePath(open->uuid);
  // The game was opened without being saved, so there is no file yet. Its appearance further down
  // therefore proves a write-back.
  EXPECT_FALSE(QFileInfo::exists(file));
  shell.root().push(new ImportScreen, QStringLiteral("import"));
  const SavedGamePtr added =
      gameOf(11, SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::fiendish);
  shell.app().scope().handle().showInAlbum(shell.root(), shell.session(), *added);
  EXPECT_EQ(shell.root().depth(), 1);
  // Closing the game, writing its file and changing the pages are waited for one by one, so the
  // test doesn't depend on the order in which they end.
  EXPECT_TRUE(waitUntil([&] { return shell.session().openGame() == nullptr; }));
  EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(file); }));
  EXPECT_TRUE(waitUntil([&] { return shell.album().depth() == 3; }));
  auto *list = dynamic_cast<GameListScreen *>(shell.album().topPage());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->scrollTo(), added->uuid);
}

TEST(SettingsAction, TheGearIsAbsentInTheAlbumPaneAndPresentInTheEmptyPane) {
  Shell shell(QSize(1024, 700));
  ASSERT_NE(shell.split(), nullptr);
  auto *inPane = shell.album().topPage()->findChild<SettingsAction *>();
  ASSERT_NE(inPane, nullptr);
  EXPECT_FALSE(inPane->gearShown());
  // The action is still in the bar but takes no room there. Testing visibility alone would miss an
  // empty gap beside the other actions.
  EXPECT_EQ(inPane->width(), 0);
  ASSERT_NE(dynamic_cast<EmptyPane *>(shell.split()->gamePane()), nullptr);
  auto *inEmpty = shell.split()->gamePane()->findChild<SettingsAction *>();
  ASSERT_NE(inEmpty, nullptr);
  EXPECT_TRUE(inEmpty->gearShown());
  EXPECT_TRUE(inEmpty->button()->isVisible());
  EXPECT_GT(inEmpty->width(), 0);

  // The settings page goes onto the root stack, over both panes, which gives a depth of 2.
  QTest::mouseClick(inEmpty->button(), Qt::LeftButton);
  ASSERT_EQ(shell.root().depth(), 2);
  EXPECT_NE(dynamic_cast<SettingsScreen *>(shell.root().topPage()), nullptr);
}

TEST(GrivelleApp, GermanRetranslatesTheAppAndQtsOwnStandardButtons) {
  Shell shell;
  // A box from Qt itself, whose button text comes from Qt's catalog and not from the app's. Its
  // parent is the pane, so it receives the language change with the rest and is freed with it.
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, shell.split()->gamePane());
  const QString english = buttons->button(QDialogButtonBox::Cancel)->text();
  EXPECT_EQ(english, QStringLiteral("Cancel"));
  shell.settings().setLanguage(QStringLiteral("de"));
  QCoreApplication::processEvents();
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
  EXPECT_EQ(shell.app().windowTitle(), QStringLiteral("Grivelle"));
  auto *hint = shell.split()->gamePane()->findChild<EmptyHint *>();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->title(), QStringLiteral("Wähle ein Sudoku"));
  shell.settings().setLanguage(std::nullopt);  // the device's language; English here
  QCoreApplication::processEvents();
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), english);
}

// Qt's own catalogs lack the file dialog's "Folder" in some of our languages: the app
// supplies it, and Qt's own texts still come from Qt.
TEST(GrivelleApp, TheFileDialogsFolderTypeSpeaksThePlayersLanguage) {
  Shell shell;
  // Asks for the text afresh at each call, under the context name Qt's own class uses. A string
  // kept from before a language change would not follow it.
  const auto folder = [] {
    return QCoreApplication::translate("QAbstractFileIconProvider", "Folder");
  };
  EXPECT_EQ(folder(), QStringLiteral("Folder"));
  for (const auto &[language, word] :
       {std::pair{"uk", "Тека"}, std::pair{"fr", "Dossier"}, std::pair{"ja", "フォルダー"}}) {
    SCOPED_TRACE(language);
    shell.settings().setLanguage(QString::fromLatin1(language));
    QCoreApplication::processEvents();
    EXPECT_EQ(folder(), QString::fromUtf8(word));
  }
  shell.settings().setLanguage(QStringLiteral("uk"));
  QCoreApplication::processEvents();
  // A box built after the change takes its text from the catalogs now installed. If the app's
  // supplement had pushed out Qt's own Ukrainian catalog, this would read Cancel again.
  EXPECT_NE(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(),
            QStringLiteral("Cancel"));
  shell.settings().setLanguage(std::nullopt);
  QCoreApplication::processEvents();
  EXPECT_EQ(folder(), QStringLiteral("Folder"));
}

// A first window fits the screen's free area with its frame; a later run takes the place
// and size the window had when it closed.
TEST(GrivelleApp, TheFirstWindowFitsTheScreenAndItsPlaceIsKeptBetweenRuns) {
  struct Case {
    const char *name;
    QRect available;
    QRect expected;
  } cases[] = {
      {"a laptop with a panel", QRect(0, 0, 1366, 728), QRect(171, 40, 1024, 680)},
      {"a large desktop", QRect(0, 0, 1920, 1040), QRect(448, 136, 1024, 768)},
      {"a panel on the left", QRect(64, 0, 1302, 768), QRect(203, 40, 1024, 720)},
      {"smaller than the smallest window", QRect(0, 0, 400, 300), QRect(8, 40, 480, 400)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The frame takes 16 across and 48 down: 8 left, 8 right, 40 above and 8 below. On the laptop
    // the height is 728 - 48 = 680 and the left edge (1366 - 1024) / 2 = 171. Centring would put
    // the top at 24, so it is moved to 40 to leave the title bar on the screen.
    const QRect shown = firstWindowRect(c.available, QSize(16, 48));
    EXPECT_EQ(shown, c.expected);
    // A screen narrower than the minimum width and its frame, 480 + 16 = 496, can't hold the
    // window, so the 400-wide case is left out of this check.
    if (c.available.width() >= kMinimumWindow.width() + 16) {
      EXPECT_TRUE(c.available.contains(shown.adjusted(-8, -40, 8, 8)));
    }
  }

  ensureWidgetApplication();
  QTemporaryDir dir;
  // Larger than the minimum of 480x400 in both directions, so the size comes back unchanged and
  // not raised to the minimum.
  const QRect placed(60, 50, 620, 430);
  {
    // The first run gets a scope of its own, so it is fully gone before the second app starts on
    // the same folder.
    GrivelleApp app(AppScope::Options{dir.path(), {}, {}});
    app.placeWindow();
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    app.setGeometry(placed);
    QCoreApplication::processEvents();
    EXPECT_TRUE(app.close());
  }
  // The place is written in the background. Without this wait the second run could read the folder
  // before the write arrived and open at the default place.
  FolderWriter::shared().waitForPending();
  GrivelleApp again(AppScope::Options{dir.path(), {}, {}});
  again.placeWindow();
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  EXPECT_EQ(again.geometry(), placed);
  again.close();
  FolderWriter::shared().waitForPending();
}

TEST(GrivelleApp, ASchemeChangeClearsTheThumbnailsOnce) {
  Shell shell;
  ThumbnailCache &thumbnails = shell.app().scope().thumbnails();
  // A clear leaves the cache empty; a render of the album's pictures landing meanwhile
  // notifies with its picture in.
  auto clears = std::make_shared<int>(0);
  // The count is shared with the lambda because the connection lasts as long as the cache. The
  // shell is destroyed after this function's other locals, and a change told during that shutdown
  // would otherwise write to a variable already gone.
  QObject::connect(&thumbnails, &ThumbnailCache::changed, &thumbnails, [&thumbnails, clears] {
    if (thumbnails.size() == 0) ++*clears;
  });
  shell.settings().setColorScheme(ColorSchemeChoice::earthy);  // already in use
  // Choosing the scheme already in use must cost nothing: a clear would throw away good pictures
  // and draw them all again.
  EXPECT_EQ(*clears, 0);
  shell.settings().setColorScheme(ColorSchemeChoice::midnight);
  EXPECT_EQ(*clears, 1);
  // The old look fades out over the new one.
  auto *fade = shell.app().findChild<QLabel *>(QStringLiteral("themeCrossFade"));
  ASSERT_NE(fade, nullptr);
  EXPECT_TRUE(fade->isVisible());
  // The label is looked up by name each time and not through the old pointer, which is no longer
  // valid once the fade has deleted it.
  EXPECT_TRUE(waitUntil(
      [&] { return shell.app().findChild<QLabel *>(QStringLiteral("themeCrossFade")) == nullptr; },
      1000));
  EXPECT_EQ(QApplication::palette().color(QPalette::Window),
            theme::AppTheme::theme().palette.color(QPalette::Window));
  // Settings report changes of many kinds; one that leaves the scheme alone must not clear the
  // cache a second time.
  shell.settings().setSoundEffects(false);
  EXPECT_EQ(*clears, 1);
  shell.settings().setColorScheme(ColorSchemeChoice::earthy);
}

TEST(IncomingLinks, HandlingByWhatIsOpen) {
  struct Case {
    const char *what;
    QString link;
    bool importOpen;
    int importPagesAfter;
  };
  // There is at most one import page in all rows: a link that arrives over one takes its place and
  // adds no second. Text that can't be parsed leaves the stack as it was, with or without an
  // import page.
  const Case cases[] = {
      {"a link", kLink, false, 1},
      {"during import", kLink, true, 1},
      {"no parse", QStringLiteral("grivelle://nothing"), false, 0},
      {"no parse during import", QStringLiteral("hello"), true, 1},
  };
  for (const Case &c : cases) {
    Shell shell;
    if (c.importOpen) shell.root().push(new ImportScreen(QStringLiteral("old")), "import");
    shell.app().handleIncomingUri(c.link);
    int imports = 0;
    for (int i = 0; i < shell.root().depth(); ++i) {
      if (auto *page = dynamic_cast<ImportScreen *>(shell.root().widget(i))) {
        ++imports;
        if (!c.importOpen || c.importPagesAfter == 1) {
          // The initial text tells the pages apart. After kLink the page has to be a new one
          // holding that link; after text that doesn't parse it is still the one made with the
          // word old.
          EXPECT_EQ(page->initialText(), c.link == kLink ? kLink : QStringLiteral("old")) << c.what;
        }
      }
    }
    EXPECT_EQ(imports, c.importPagesAfter) << c.what;
    EXPECT_EQ(shell.root().depth(), 1 + c.importPagesAfter) << c.what;
  }
}

TEST(IncomingLinks, ARunawayLinkIsRefusedWhileTheWindowKeepsTurning) {
  // Fourteen clues on nine groups of nine that are not connected shapes.
  const QString runaway = QStringLiteral(
      "grivelle://import?m=1&a=0&c=43..........3..8..........1....5..9.8.....6..........."
      "................4.9........&g=00011122200011122020011122233344455533344455533344455566"
      "6777888676767888666777888");
  Shell shell;
  // The start-up's own work done.
  ASSERT_TRUE(waitUntil(
      [&] {
        // Start-up work shares the machine and could cause stalls of its own, so it has to end
        // before the measuring starts. The long limit allows for a slow machine.
        return screens::detail::Startup::of(shell.app().scope().store(), shell.app().scope().queue())
            ->done()
            .isFinished();
      },
      60000));
  StallMeter stalls;
  QElapsedTimer clock;
  clock.start();
  shell.app().handleIncomingUri(runaway);
  ImportScreen *page = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] {
        // The page is looked up again on each pass, because the link may open it only after a few
        // turns of the event loop.
        page = dynamic_cast<ImportScreen *>(shell.root().topPage());
        return page && page->result().has_value();
      },
      20000));
  const qint64 waited = clock.elapsed();
  EXPECT_EQ(page->initialText(), runaway);
  // The solver gives up without an answer, and this is reported as a refusal of its own kind and
  // not as a puzzle with no solution.
  EXPECT_EQ(page->result()->refusal, import::ImportRefusal::solverIncomplete);
  // The limit grows with the time the check took: after 3000 ms the longest stall must be under
  // 1000 ms. A check run on the window's own thread would stall for nearly the whole wait and fail
  // on a fast or slow machine alike.
  EXPECT_LT(stalls.worst(), waited / 3) << "waited " << waited << " ms";
}

TEST(IncomingLinks, TheStartLinkWaitsForTheFirstFrame) {
  Shell shell(QSize(1024, 700), false);
  shell.app().handleIncomingUri(kLink);
  // Gives a link that didn't wait for the window time to open its page, so the depth of 1 below
  // means something.
  QTest::qWait(50);
  EXPECT_EQ(shell.root().depth(), 1);
  shell.app().show();
  EXPECT_TRUE(waitUntil([&] { return shell.root().depth() == 2; }));
  EXPECT_NE(dynamic_cast<ImportScreen *>(shell.root().topPage()), nullptr);
}

// The window is never shown, so the link can't be opened and is tried again until the tries run
// out.
TEST(IncomingLinks, ALinkIsTriedAtMost121Times) {
  Shell shell(QSize(1024, 700), false);
  shell.app().handleIncomingUri(kLink);
  EXPECT_TRUE(waitUntil([&] { return shell.app().linkTries() >= 121; }, 20000));
  // Room for a further try. The count must stay at exactly 121, and the link is dropped without
  // opening a page.
  QTest::qWait(100);
  EXPECT_EQ(shell.app().linkTries(), 121);
  EXPECT_EQ(shell.root().depth(), 1);
}

TEST(IncomingLinks, UnsavedWorkIsAskedForFirst) {
  Shell shell;
  auto *work = new UnsavedPage;
  shell.root().push(work, QStringLiteral("hand entry"));

  shell.app().handleIncomingUri(kLink);
  // The question is there as soon as the call returns and doesn't block it, so the test can go on
  // to press its buttons.
  QMessageBox *question = shell.app().linkQuestion();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->text(),
            QStringLiteral("Open the link and discard the work on the open page?"));
  QAbstractButton *cancel = nullptr;
  QAbstractButton *open = nullptr;
  // The buttons are found by their English text, which works because the shell starts without a
  // language set on an English system.
  for (QAbstractButton *button : question->buttons()) {
    if (button->text() == QStringLiteral("Cancel")) cancel = button;
    if (button->text() == QStringLiteral("Open Puzzle")) open = button;
  }
  ASSERT_NE(cancel, nullptr);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(shell.root().depth(), 2);
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return shell.app().linkQuestion() == nullptr; }));
  // The same page object is still on top, so the work in it was kept and not rebuilt.
  EXPECT_EQ(shell.root().topPage(), work);

  shell.app().handleIncomingUri(kLink);
  question = shell.app().linkQuestion();
  ASSERT_NE(question, nullptr);
  for (QAbstractButton *button : question->buttons()) {
    if (button->text() == QStringLiteral("Open Puzzle")) QTest::mouseClick(button, Qt::LeftButton);
  }
  // The depth is the same as before, but the top is now the import page: it took the place of the
  // page whose work was given up.
  EXPECT_EQ(shell.root().depth(), 2);
  EXPECT_NE(dynamic_cast<ImportScreen *>(shell.root().topPage()), nullptr);
}

TEST(GrivelleApp, QuittingWithBusyWorkersJoinsThemFirst) {
  // The last argument removes the archive, so the queues start empty and the workers have real
  // puzzles to generate.
  Shell shell(QSize(1024, 700), true, false);
  PuzzleQueueStore &queue = shell.app().scope().queue();
  ASSERT_TRUE(finished(queue.load()));
  queue.startWorkers();
  // Quitting before a worker has started would test nothing, so the test waits for one and then
  // lets it get well into its work.
  ASSERT_TRUE(waitUntil([&] { return queue.activeWorkers() > 0; }));
  QTest::qWait(200);  // generations under way
  QElapsedTimer clock;
  clock.start();
  shell.quit();
  EXPECT_FALSE(shell.running());
  // The clock covers the whole of quit(), joining the workers included. A worker that didn't
  // notice the stop would keep it beyond ten seconds.
  EXPECT_LT(clock.elapsed(), 10000);
}

TEST(GrivelleApp, QuittingMidGenerationRenderAndHintLeavesNoCallerWaiting) {
  Shell shell(QSize(1024, 700), true, false);
  PuzzleQueueStore &queue = shell.app().scope().queue();
  ASSERT_TRUE(finished(queue.load()));
  queue.startWorkers();
  shell.open(gameOf(1));
  ASSERT_TRUE(waitUntil([&] { return dynamic_cast<GameScreen *>(shell.split()->gamePane()); }));
  ASSERT_TRUE(waitUntil([&] { return queue.activeWorkers() > 0; }));
  // More board pictures than the cache renders at once.
  std::vector<QFuture<QImage>> pictures;
  // Twelve pictures of different games. The futures are kept outside the shell, so they can still
  // be asked after the cache that made them is gone.
  for (int n = 10; n < 22; ++n) pictures.push_back(shell.app().scope().thumbnails().get(gameOf(n)));
  // The hint is asked for through the key, as the player does.
  screens::detail::Keypad *keypad = nullptr;
  // The screen can hold more than one keypad, with the one that suits the layout visible. A click
  // on a hidden one would reach nothing.
  for (auto *pad : shell.split()->gamePane()->findChildren<screens::detail::Keypad *>())
    if (pad->isVisible()) keypad = pad;
  ASSERT_NE(keypad, nullptr);
  ASSERT_TRUE(keypad->hintKey()->isEnabled());
  QTest::mouseClick(keypad->hintKey(), Qt::LeftButton);
  // Shows that the click was taken and a hint asked for, so the quit below really does meet a hint
  // request.
  EXPECT_TRUE(shell.app().scope().engine().hintsUsed());
  QElapsedTimer clock;
  clock.start();
  shell.quit();
  EXPECT_LT(clock.elapsed(), 10000);
  // A future left unfinished would keep its caller waiting for ever. Pictures not yet drawn have
  // to be ended too, and this asks only that they ended, not that they hold an image.
  for (const auto &picture : pictures) EXPECT_TRUE(picture.isFinished());
}

TEST(Screenshots, TheEmptyWindowInBothLayouts) {
  struct Case {
    QSize size;
    ColorSchemeChoice scheme;
    const char *file;
    bool split;
  };
  const Case cases[] = {
      {QSize(1024, 700), ColorSchemeChoice::earthy, "shell_two_pane_earthy.png", true},
      {QSize(1024, 700), ColorSchemeChoice::midnight, "shell_two_pane_midnight.png", true},
      {QSize(1024, 590), ColorSchemeChoice::earthy, "shell_one_pane_earthy.png", false},
  };
  for (const Case &c : cases) {
    Shell shell(c.size);
    shell.settings().setColorScheme(c.scheme);
    // Past the cross-fade, which a slow machine draws in fewer, later frames.
    QTest::qWait(300);
    // A point 5 pixels in from the bottom right corner, where nothing but background is drawn in
    // these states. Its colour tells when the fade is over and the scheme is fully in place.
    const QPoint corner(c.size.width() - 5, c.size.height() - 5);
    fixture::waitUntil(
        [&] { return shell.app().grab().toImage().pixelColor(corner) == theme::AppTheme::bg(); },
        5000);
    EXPECT_EQ(shell.split() != nullptr, c.split) << c.file;
    const QImage shot = shell.app().grab().toImage();
    EXPECT_EQ(shot.size(), c.size);
    // The right pane's empty hint sits on the scheme's background.
    EXPECT_EQ(shot.pixelColor(corner), theme::AppTheme::bg()) << c.file;
    const QString path = QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/") + QLatin1String(c.file);
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
  }
  // The midnight row changed the scheme for the process, and tests after this one may draw without
  // a Shell to reset it.
  theme::AppTheme::select(u"earthy");
}

// Every action of every bar that shows stays in its bar, where a click meets it; a title
// that does not fit is shortened with "…" instead.
TEST(AppBars, EveryActionStaysInTheBarAndALongTitleShortens) {
  struct Case {
    const char *name;
    QSize size;
    const char *language;  // nullptr: English
    bool slideshow;
    std::vector<const char *> actions;
  };
  const Case cases[] = {
      {"game list in two panes", QSize(800, 600), nullptr, false, {"import", "add"}},
      {"slideshow in two panes", QSize(800, 600), nullptr, true, {"position", "share", "add"}},
      {"slideshow on a laptop", QSize(1024, 768), nullptr, true, {"position", "share", "add"}},
      {"German game list", QSize(800, 600), "de", false, {"import", "add"}},
      {"German slideshow", QSize(800, 600), "de", true, {"position", "share", "add"}},
      {"slideshow in the smallest window",
       QSize(480, 400),
       nullptr,
       true,
       {"position", "share", "add"}},
  };
  const auto map = SudokuMapType::irregular;
  const auto adj = SudokuAdjType::xSudoku;
  const auto level = SudokuDifficulty::moderatelyEasy;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Shell shell(c.size);
    if (c.language != nullptr) shell.settings().setLanguage(QString::fromLatin1(c.language));
    shell.settings().setAlbumSlideshow(c.slideshow);
    for (int n = 1; n <= 2; ++n)
      ASSERT_TRUE(finished(shell.app().scope().store().save(gameOf(n, map, adj, level))));
    // With the slideshow on, the path has to name a slide, here the first game, or the top page
    // would be the list with its other actions.
    shell.session().goTo(c.slideshow ? AlbumPath(map, adj, level, fixture::uuidFor(1))
                                     : AlbumPath(map, adj, level));
    QTest::qWait(400);
    QWidget *page = shell.album().topPage();
    ASSERT_NE(page, nullptr);
    auto *bar = page->findChild<AppBar *>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // Bar and actions are both measured in the window's coordinates, since the rectangles of
    // nested widgets can't be compared directly.
    const QRect barRect(bar->mapTo(&shell.app(), QPoint(0, 0)), bar->size());
    for (const char *name : c.actions) {
      auto *action = bar->findChild<QWidget *>(QLatin1String(name));
      ASSERT_NE(action, nullptr) << name;
      EXPECT_TRUE(action->isVisible()) << name << " left the bar";
      EXPECT_TRUE(
          barRect.contains(QRect(action->mapTo(&shell.app(), QPoint(0, 0)), action->size())))
          << name;
      // Being visible and inside the bar isn't enough: another widget could lie on top and take
      // the click.
      EXPECT_TRUE(window_input::reaches(action))
          << name << ": " << window_input::describeHit(action);
    }
    // Qt gives this name to the button a toolbar shows when its actions don't fit. The search
    // covers the whole window, so the bars of both panes are tested.
    for (auto *more :
         shell.app().findChildren<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"))) {
      EXPECT_FALSE(more->isVisible()) << "a bar moved actions into its overflow";
    }
    auto *title = bar->findChild<QLabel *>(QStringLiteral("appBarTitle"));
    ASSERT_NE(title, nullptr);
    const QFontMetrics metrics(title->font());
    // Compares the full title with the room the label has. If it doesn't fit, the shown text must
    // end in an ellipsis and fit itself; otherwise it must be the full title, so a title isn't
    // shortened without need.
    if (metrics.horizontalAdvance(bar->title()) > title->contentsRect().width()) {
      EXPECT_TRUE(title->text().endsWith(QStringLiteral("…"))) << title->text().toStdString();
      EXPECT_LE(metrics.horizontalAdvance(title->text()), title->contentsRect().width());
    } else {
      EXPECT_EQ(title->text(), bar->title());
    }
  }
}

// Below the smallest window the pages lay out in, the window keeps that size.
TEST(GrivelleApp, TheWindowShrinksNoSmallerThanThePagesLayOutIn) {
  Shell shell(QSize(1024, 700));
  EXPECT_EQ(shell.app().minimumSize(), QSize(480, 400));
  shell.open(gameOf(1));
  // Asks for less than the minimum in both directions; the window has to come out at exactly
  // 480x400.
  shell.resize(QSize(300, 250));
  QTest::qWait(100);
  EXPECT_EQ(shell.app().size(), QSize(480, 400));
  GameScreen *screen = shell.app().findChild<GameScreen *>();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->isVisible());
  for (QWidget *w : screen->findChildren<QWidget *>()) {
    // Only visible buttons count. Scroll areas, for one, may hold widgets that reach beyond the
    // window by design.
    if (!w->isVisible() || qobject_cast<QAbstractButton *>(w) == nullptr) continue;
    const QRect placed(w->mapTo(&shell.app(), QPoint(0, 0)), w->size());
    // One pixel of slack on each side allows for rounding in the layout.
    EXPECT_TRUE(shell.app().rect().adjusted(-1, -1, 1, 1).contains(placed))
        << w->metaObject()->className() << " " << w->objectName().toStdString()
        << " lies outside the window";
  }
}

namespace {

// gameOf with the time it was made, as every stored game has.
SavedGamePtr datedGame(int n) {
  // Changes a copy of the fields and makes a new game from it, so the uuid and puzzle stay those
  // of gameOf(n).
  SavedGameFields fields = gameOf(n)->fields();
  fields.created = Timestamp::now();
  return SavedGame::make(fields);
}

// A game of its own puzzle, so that the start-up's duplicate repair leaves it be.
SavedGamePtr otherGame(int n) {
  static constexpr std::string_view kOther =
      "4.....8.5.3..........7......2.....6.....8.4......1.......6.3.7.5..2.....1.4......";
  SavedGameFields fields = datedGame(n)->fields();
  fields.puzzleBytes = stateFromClues(kOther);
  // Counts the open cells of the text itself: 17 clues of 81 cells leave 64. Changing the clues
  // therefore keeps the distance right.
  fields.distance = static_cast<int>(std::count(kOther.begin(), kOther.end(), '.'));
  return SavedGame::make(fields);
}

// The shell's store folder, where the game files go.
QString folderOf(Shell &shell) { return shell.app().scope().store().folder(); }

// Reads the disk and not the store's memory, so tests see what was really written. A missing file,
// or a folder in its place, gives empty bytes, which then fail to parse as a game.
QByteArray fileOf(Shell &shell, const QString &uuid) {
  QFile file(shell.app().scope().store().gamePath(uuid));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each save is waited for before the next starts. The assertion leaves just this helper, so a
// caller carries on after a failure unless it checks for one itself.
void saveAll(Shell &shell, const std::vector<SavedGamePtr> &games) {
  for (const SavedGamePtr &game : games)
    ASSERT_TRUE(finished(shell.app().scope().store().save(game)));
}

// The list of square, normal, hard games, shown in the album pane.
GameListScreen *showHardList(Shell &shell) {
  // These three values are the defaults of gameOf, so games made without naming a kind appear in
  // this list.
  shell.session().goTo(
      AlbumPath(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard));
  GameListScreen *list = nullptr;
  waitUntil([&] {
    list = dynamic_cast<GameListScreen *>(shell.album().topPage());
    return list != nullptr && list->isVisible();
  });
  return list;
}

widgets::GameCard *cardOf(GameListScreen *list, const QString &uuid) {
  // Lets showHardList's result be passed on unchecked: with no list there is no card, and the
  // caller's check of the card covers both.
  if (list == nullptr) return nullptr;
  for (widgets::GameCard *card : list->cards())
    if (card->game()->uuid == uuid) return card;
  return nullptr;
}

// Places a digit in the first open cell by clicks on the cell and the keypad.
void playOneDigit(GameScreen *screen) {
  auto *board = screen->findChild<widgets::PuzzleGrid *>();
  ASSERT_NE(board, nullptr);
  // The cell comes from kClassicPuzzle, so the game in play must be built on it; a game from
  // otherGame has other open cells. The digit is the solved one, which makes the move count
  // towards the distance.
  const size_t open = kClassicPuzzle.find('.');
  window_input::click(board->cell(static_cast<int>(open)));
  screens::detail::Keypad *keypad = nullptr;
  for (auto *pad : screen->findChildren<screens::detail::Keypad *>())
    if (pad->isVisible()) keypad = pad;
  ASSERT_NE(keypad, nullptr);
  // Turns the solution's character into a number: '4' - '0' is 4.
  const int digit = kClassicSolution[open] - '0';
  ASSERT_TRUE(window_input::reaches(keypad->digitKey(digit)))
      << window_input::describeHit(keypad->digitKey(digit));
  window_input::click(keypad->digitKey(digit));
}

// Tests build the messages they expect from this, so a change of wording doesn't break them.
const AppLocalizations &englishOf(Shell &shell) { return *AppLocalizations::of(&shell.app()); }

}  // namespace

TEST(SwitchingGames, AWriteBackOnAFullDiskKeepsTheGameInPlayAndTheNextTapWritesIt) {
  Shell shell(QSize(1024, 700));
  ASSERT_NE(shell.split(), nullptr);
  const SavedGamePtr first = datedGame(61), second = otherGame(62);
  saveAll(shell, {first, second});
  GameListScreen *list = showHardList(shell);
  // Also proves that the list came up; the click below would otherwise have no card to go to.
  ASSERT_NE(cardOf(list, first->uuid), nullptr);
  window_input::click(cardOf(list, first->uuid));
  GameScreen *screen = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    screen = dynamic_cast<GameScreen *>(shell.split()->gamePane());
    return screen != nullptr && shell.session().openGame()->uuid == first->uuid;
  }));
  QTest::qWait(50);
  playOneDigit(screen);
  const int distance = shell.app().scope().engine().distance();
  // One right digit takes the engine from 51 to 50. The file still says 51, so the two can be told
  // apart later.
  ASSERT_EQ(distance, first->distance - 1);
  const QByteArray before = fileOf(shell, first->uuid);
  const AppLocalizations &l10n = englishOf(shell);
  {
    // Writes to the folder fail while this object lives. The closing brace ends the fault, and the
    // same tap then succeeds.
    fixture::FullDisk full(folderOf(shell));
    window_input::click(cardOf(list, second->uuid));
    const QString told = l10n.gameNotSaved(l10n.failureDiskFull());
    // The message names the cause, so both parts are compared: that the game wasn't saved and that
    // the disk is full.
    ASSERT_TRUE(waitUntil([&] { return widgets::currentFloatingMessage(list) == told; }))
        << widgets::currentFloatingMessage(list).toStdString();
    EXPECT_EQ(shell.session().openGame()->uuid, first->uuid);
    EXPECT_EQ(shell.split()->gamePane(), screen);
    // Not settled means the screen still counts its digit as unwritten. Had it settled, the next
    // tap could move on without trying to write again.
    EXPECT_FALSE(screen->settled());
    // The failed write must leave the old file whole: the same bytes as before, not empty and not
    // cut short.
    EXPECT_EQ(fileOf(shell, first->uuid), before);
    // The card of the open game keeps the frame.
    EXPECT_TRUE(cardOf(list, first->uuid)->selected());
    EXPECT_FALSE(cardOf(list, second->uuid)->selected());
  }
  // Play goes on, and the next tap writes the game and opens the other.
  EXPECT_EQ(shell.app().scope().engine().distance(), distance);
  window_input::click(cardOf(list, second->uuid));
  ASSERT_TRUE(waitUntil([&] { return shell.session().openGame()->uuid == second->uuid; }));
  ReadResult<SavedGamePtr> written =
      SavedGame::fromFileText(fileOf(shell, first->uuid).toStdString());
  ASSERT_TRUE(written.ok()) << written.error.text().toStdString();
  // The distance of 50 in the file shows that the digit played before the failure was written in
  // the end.
  EXPECT_EQ((*written.value)->distance, distance);
}

TEST(SwitchingGames, AGameThatCannotBeReadSaysSoOnItsCardAndWhenTapped) {
  Shell shell(QSize(1024, 700));
  const SavedGamePtr open = datedGame(63);
  SavedGameFields broken = datedGame(64)->fields();
  // Forces the puzzle to 100 bytes and leaves the other fields good, so the game can still be
  // stored and listed while its puzzle can't be read.
  broken.puzzleBytes.resize(100);
  saveAll(shell, {open, SavedGame::make(broken)});
  shell.open(open);
  GameListScreen *list = showHardList(shell);
  widgets::GameCard *card = cardOf(list, broken.uuid);
  ASSERT_NE(card, nullptr);
  const AppLocalizations &l10n = englishOf(shell);
  ASSERT_NE(card->unreadableNote(), nullptr);
  EXPECT_TRUE(card->unreadableNote()->isVisible());
  EXPECT_EQ(card->unreadableNote()->text(), l10n.gameCardUnreadable());
  // The game beside it has no note, so the note goes by the game and not by the list.
  EXPECT_EQ(cardOf(list, open->uuid)->unreadableNote(), nullptr);
  ASSERT_TRUE(window_input::reaches(card)) << window_input::describeHit(card);
  window_input::click(card);
  ASSERT_TRUE(waitUntil([&] {
    return widgets::currentFloatingMessage(list) == l10n.gameNotOpened();
  })) << widgets::currentFloatingMessage(list).toStdString();
  // A tap that fails must not close the game in play: the new one has to prove readable before the
  // old one is let go.
  EXPECT_EQ(shell.session().openGame()->uuid, open->uuid);
  EXPECT_NE(dynamic_cast<GameScreen *>(shell.split()->gamePane()), nullptr);
}

TEST(SwitchingGames, BackOnAFullDiskTellsThePlayerTheGameWasNotSaved) {
  Shell shell(QSize(1024, 590));
  const SavedGamePtr game = datedGame(65);
  saveAll(shell, {game});
  shell.open(game);
  GameScreen *screen = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    screen = dynamic_cast<GameScreen *>(shell.album().topPage());
    return screen != nullptr && screen->isVisible();
  }));
  QTest::qWait(50);
  playOneDigit(screen);
  const int distance = shell.app().scope().engine().distance();
  QToolButton *back = screen->findChild<widgets::AppBar *>()->backButton();
  const AppLocalizations &l10n = englishOf(shell);
  {
    // The folder fails with EACCES here, so the message has to give missing permission as the
    // cause and not a full disk.
    fixture::FullDisk full(folderOf(shell), EACCES);
    window_input::click(back);
    const QString told = l10n.gameNotSaved(l10n.failureNoPermission());
    ASSERT_TRUE(waitUntil([&] { return widgets::currentFloatingMessage(screen) == told; }))
        << widgets::currentFloatingMessage(screen).toStdString();
    EXPECT_EQ(shell.album().topPage(), screen);
    // The page stays with the digit on it, so the second press of back, once writing works, has
    // something to save.
    EXPECT_FALSE(screen->settled());
  }
  window_input::click(back);
  ASSERT_TRUE(waitUntil([&] { return shell.session().openGame() == nullptr; }));
  ReadResult<SavedGamePtr> written =
      SavedGame::fromFileText(fileOf(shell, game->uuid).toStdString());
  ASSERT_TRUE(written.ok()) << written.error.text().toStdString();
  EXPECT_EQ((*written.value)->distance, distance);
}

TEST(Settings, AFailedSettingsWriteTellsThePlayer) {
  Shell shell(QSize(1024, 700));
  // The word missing stands in for a file that doesn't exist, so the comparison at the end also
  // holds when the settings had never been written.
  const QByteArray before = [&] {
    QFile file(folderOf(shell) + QStringLiteral("/settings.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }();
  const AppLocalizations &l10n = englishOf(shell);
  {
    fixture::FullDisk full(folderOf(shell), EROFS);
    // Turns the setting over, whatever its value, because setting it to what it already is might
    // cause no write at all.
    shell.settings().setShowTimer(!shell.settings().values().showTimer);
    const QString told = l10n.settingsNotSaved(l10n.failureReadOnly());
    ASSERT_TRUE(waitUntil([&] { return widgets::currentFloatingMessage(&shell.app()) == told; }))
        << widgets::currentFloatingMessage(&shell.app()).toStdString();
  }
  QFile file(folderOf(shell) + QStringLiteral("/settings.json"));
  EXPECT_EQ(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>"), before);
}

TEST(SwitchingGames, TheSlideshowKeepsTheGameInPlayWhenItsWriteBackFails) {
  Shell shell(QSize(1024, 700));
  ASSERT_NE(shell.split(), nullptr);
  shell.settings().setAlbumSlideshow(true);
  const SavedGamePtr first = datedGame(66), second = otherGame(67);
  saveAll(shell, {first, second});
  shell.session().goTo(
      AlbumPath(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard, first->uuid));
  SlideshowScreen *show = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    show = dynamic_cast<SlideshowScreen *>(shell.album().topPage());
    // Two slides are needed, one in play and one to turn to; the list fills as the saved games
    // arrive.
    return show != nullptr && show->isVisible() && show->games().size() >= 2;
  }));
  QTest::qWait(50);
  // Works out the page at each call, since turning the slides changes which one is current.
  const auto current = [&] { return show->pagedView()->page(show->pagedView()->currentPage()); };
  window_input::click(current());
  ASSERT_TRUE(waitUntil([&] {
    return shell.session().openGame() && shell.session().openGame()->uuid == first->uuid;
  }));
  ASSERT_TRUE(waitUntil([&] { return dynamic_cast<GameScreen *>(shell.split()->gamePane()); }));
  auto *screen = dynamic_cast<GameScreen *>(shell.split()->gamePane());
  QTest::qWait(50);
  playOneDigit(screen);
  const int distance = shell.app().scope().engine().distance();
  const AppLocalizations &l10n = englishOf(shell);
  const int before = show->slideIndex();
  // Turns towards a neighbour that exists. With two games, index 0 has 0 + 1 < 2 and goes forward,
  // while index 1 has 2 < 2 false and goes back, so the test doesn't depend on their order.
  window_input::click(show->slideIndex() + 1 < static_cast<int>(show->games().size())
                          ? show->nextArrow()
                          : show->previousArrow());
  ASSERT_TRUE(waitUntil([&] { return show->slideIndex() != before; }));
  // The index changes as the turn begins; the pause lets the slide come to rest, so the click
  // lands on the new one.
  QTest::qWait(400);
  {
    fixture::FullDisk full(folderOf(shell));
    window_input::click(current());
    const QString told = l10n.gameNotSaved(l10n.failureDiskFull());
    ASSERT_TRUE(waitUntil([&] { return widgets::currentFloatingMessage(show) == told; }))
        << widgets::currentFloatingMessage(show).toStdString();
    EXPECT_EQ(shell.session().openGame()->uuid, first->uuid);
    EXPECT_EQ(shell.split()->gamePane(), screen);
    EXPECT_FALSE(screen->settled());
  }
  window_input::click(current());
  ASSERT_TRUE(waitUntil([&] { return shell.session().openGame()->uuid != first->uuid; }));
  ReadResult<SavedGamePtr> written =
      SavedGame::fromFileText(fileOf(shell, first->uuid).toStdString());
  ASSERT_TRUE(written.ok()) << written.error.text().toStdString();
  EXPECT_EQ((*written.value)->distance, distance);
}

namespace {

// The album's games that came in as pasted or linked text.
int importedGames(Shell &shell) {
  // Imports are stored in the background. Waiting for the writes and then handling their events
  // makes the count final, so a game stored by mistake is not missed. Games without an origin,
  // such as those from datedGame, are left out.
  FolderWriter::shared().waitForPending();
  QCoreApplication::processEvents();
  const auto &games = shell.app().scope().store().games();
  return static_cast<int>(std::count_if(games.begin(), games.end(), [](const SavedGamePtr &g) {
    return g->origin && g->origin->kind == PuzzleOrigin::paste;
  }));
}

// The game screen of the open game in the one-pane layout, once it shows.
GameScreen *shownGame(Shell &shell) {
  GameScreen *screen = nullptr;
  // The wait's own result is dropped, so a caller learns of a missing game screen from a null
  // pointer.
  waitUntil([&] {
    screen = dynamic_cast<GameScreen *>(shell.album().topPage());
    return screen != nullptr && screen->isVisible();
  });
  return screen;
}

// A folder that holds something stands where the game's file goes: no write reaches it.
void blockFileOf(Shell &shell, const QString &uuid) {
  const QString file = shell.app().scope().store().gamePath(uuid);
  // The file has to go first, since a folder can't be made under the same name. The folder inside
  // keeps the outer one from being empty, so it can't simply be replaced or removed by a write.
  QFile::remove(file);
  ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inside")));
}

// Clears the name but doesn't bring the earlier file back: until the app writes again the game has
// no file. One that exists later was therefore written after this call.
void unblockFileOf(Shell &shell, const QString &uuid) {
  ASSERT_TRUE(QDir(shell.app().scope().store().gamePath(uuid)).removeRecursively());
}

// An import page over the open game, with the link pasted and judged.
ImportScreen *importPageWith(Shell &shell, const QString &link) {
  pushImportScreen(&shell.root());
  auto *page = qobject_cast<ImportScreen *>(shell.root().topPage());
  // A null return tells the caller that no import page opened; the tests assert on it before they
  // use the page.
  if (page == nullptr) return nullptr;
  QGuiApplication::clipboard()->setText(link);
  // The clipboard can belong to the window system and take the text a little later, so a click on
  // paste right away might still get the old text.
  waitUntil([&] { return QGuiApplication::clipboard()->text() == link; }, 2000);
  QTest::qWait(50);
  window_input::click(page->findChild<QPushButton *>(QStringLiteral("pasteButton")));
  // Needs both: a result alone could be followed by more checking, and an idle page without a
  // result has judged nothing yet.
  waitUntil([&] { return page->result().has_value() && !page->checking(); });
  return page;
}

// The clues of kOther as a link. They differ from kClassicPuzzle, so importing them over the open
// game adds a different puzzle.
const QString kOtherLink = QStringLiteral(
    "grivelle://import?c=4.....8.5.3..........7......2.....6.....8.4......1......."
    "6.3.7.5..2.....1.4......");

}  // namespace

TEST(ImportOverAnUnwritableGame, OpenAndAddStoreNothingUntilTheOpenGameIsWritten) {
  Shell shell(QSize(1024, 590));
  const SavedGamePtr game = datedGame(70);
  saveAll(shell, {game});
  shell.open(game);
  ASSERT_NE(shownGame(shell), nullptr);
  // Blocked after the game is open, so it was read normally and only its way back to the disk is
  // closed.
  blockFileOf(shell, game->uuid);
  ImportScreen *page = importPageWith(shell, kOtherLink);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->result() && page->result()->accepted());
  const int before = importedGames(shell);
  // The message with its reason left empty and the edges trimmed. Comparing just the start accepts
  // any reason the system gives for the failure.
  const QString told = englishOf(shell).importOpenGameNotSaved(QString()).trimmed();
  // Three presses of Open and one of Add, each told, none stored.
  for (const char *name : {"openButton", "openButton", "openButton", "addButton"}) {
    // Open is pressed three times because a retry is what a player would do; if the new game were
    // stored before the open one was written, each press would leave another copy.
    QPushButton *button = page->findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); })) << name;
    window_input::click(button);
    // The import has to be over as well as the message shown, since the message of the press
    // before may still be standing.
    ASSERT_TRUE(waitUntil([&] {
      return !page->importing() && widgets::currentFloatingMessage(&shell.app()).startsWith(told);
    })) << name
        << ": " << widgets::currentFloatingMessage(&shell.app()).toStdString();
    EXPECT_EQ(importedGames(shell), before) << name;
    EXPECT_EQ(shell.root().topPage(), page) << name;
    EXPECT_EQ(shell.session().openGame()->uuid, game->uuid) << name;
  }

  // The way clear, one press stores the game once, writes the old one and opens the new.
  unblockFileOf(shell, game->uuid);
  window_input::click(page->findChild<QPushButton *>(QStringLiteral("openButton")));
  ASSERT_TRUE(waitUntil(
      [&] { return shell.root().depth() == 1 && shell.session().openGame()->uuid != game->uuid; }));
  // Exactly one more than before the refused presses, so none of those four left a game behind.
  EXPECT_EQ(importedGames(shell), before + 1);
  // Tests for a file and not just for existence, because the blocking folder bore the same name.
  EXPECT_TRUE(QFileInfo(shell.app().scope().store().gamePath(game->uuid)).isFile());
}

TEST(ImportOverAnUnwritableGame, ImportOnAFullDiskSaysTheDiskIsFull) {
  Shell shell(QSize(1024, 590));
  // No game is open in this test, so the write that fails is that of the imported puzzle itself.
  ImportScreen *page = importPageWith(shell, kOtherLink);
  ASSERT_NE(page, nullptr);
  const AppLocalizations &l10n = englishOf(shell);
  {
    fixture::FullDisk full(folderOf(shell));
    window_input::click(page->findChild<QPushButton *>(QStringLiteral("addButton")));
    ASSERT_TRUE(waitUntil([&] {
      return !page->importing() &&
             widgets::currentFloatingMessage(&shell.app()) == l10n.failureDiskFull();
    })) << widgets::currentFloatingMessage(&shell.app()).toStdString();
  }
  EXPECT_EQ(importedGames(shell), 0);
  // The page stays with its text, so the player can make room and press again.
  EXPECT_EQ(shell.root().topPage(), page);
}

TEST(IncomingLinks, TextOnTheImportPageOrCluesOnTheGridAreAskedForFirst) {
  struct Case {
    const char *what;
    // A function and not a finished page, because widgets can't be made before the application
    // exists. The page is built inside the loop, after the row's Shell.
    std::function<QWidget *()> page;
    bool asks;
  };
  // Text that a link put on the import page can be had again from the link, so it isn't counted as
  // the player's work; typed text and clues are.
  const Case cases[] = {
      {"an empty import page", [] { return new ImportScreen; }, false},
      {"an import page as a link left it",
       [] { return new ImportScreen(QStringLiteral("grivelle://import?c=1")); }, false},
      {"an import page with typed text",
       [] {
         auto *page = new ImportScreen;
         QTest::keyClicks(page->textBox(), QStringLiteral("5.3..7"));
         return page;
       },
       true},
      {"an empty grid",
       [] {
         return new EditableGridScreen(import::Cells{}, SudokuAdjType::normal,
                                       PuzzleOrigin::imported);
       },
       false},
      {"a grid with clues",
       [] {
         import::Cells clues{};
         // The first cell and the centre one, 40 of 0 to 80; the other cells stay at zero, which
         // means empty.
         clues[0] = 5;
         clues[40] = 3;
         return new EditableGridScreen(clues, SudokuAdjType::normal, PuzzleOrigin::imported);
       },
       true},
  };
  for (const Case &c : cases) {
    Shell shell;
    QWidget *work = c.page();
    shell.root().push(work, QStringLiteral("work"));
    QTest::qWait(20);
    shell.app().handleIncomingUri(kLink);
    // Asking must be tied to real work: a question over an empty page would be a bother, and none
    // over typed text would lose it.
    EXPECT_EQ(shell.app().linkQuestion() != nullptr, c.asks) << c.what;
    if (c.asks) {
      EXPECT_EQ(shell.root().topPage(), work) << c.what;
      QAbstractButton *cancel = nullptr;
      for (QAbstractButton *button : shell.app().linkQuestion()->buttons()) {
        if (button->text() == QStringLiteral("Cancel")) cancel = button;
      }
      ASSERT_NE(cancel, nullptr) << c.what;
      window_input::click(cancel);
      ASSERT_TRUE(waitUntil([&] { return shell.app().linkQuestion() == nullptr; })) << c.what;
      EXPECT_EQ(shell.root().topPage(), work) << c.what;
    } else {
      auto *opened = dynamic_cast<ImportScreen *>(shell.root().topPage());
      ASSERT_NE(opened, nullptr) << c.what;
      EXPECT_EQ(opened->initialText(), kLink) << c.what;
    }
  }
}

TEST(IncomingLinks, ACutOffLinkIsToldAndChangesNoPage) {
  Shell shell;
  auto *work = new UnsavedPage;
  shell.root().push(work, QStringLiteral("work"));
  const AppLocalizations &l10n = englishOf(shell);
  struct Case {
    QString link;
    QString format;
  };
  // Both links break off within the clues: the first has 19 of 81 characters, and the second loses
  // its last 20, which leaves 61.
  const Case cases[] = {
      {QStringLiteral("grivelle://import?m=0&a=0&c=.6...98177..1....38"),
       l10n.importFormatGrivelleApp()},
      {kLink.left(kLink.size() - 20), l10n.importFormatGrivelleApp()},
  };
  for (const Case &c : cases) {
    // Puts a known message up first, so the test can tell a new message from one left over from
    // the last row.
    widgets::showFloatingMessage(&shell.app(), QStringLiteral("before"));
    shell.app().handleIncomingUri(c.link);
    EXPECT_EQ(widgets::currentFloatingMessage(&shell.app()), l10n.importIncomplete(c.format))
        << c.link.toStdString();
    // The page holds unsaved work, yet nothing is asked: a link that can't be opened puts that
    // work in no danger.
    EXPECT_EQ(shell.app().linkQuestion(), nullptr);
    EXPECT_EQ(shell.root().topPage(), work);
  }
  // Text that is no link of ours is still ignored.
  widgets::showFloatingMessage(&shell.app(), QStringLiteral("before"));
  shell.app().handleIncomingUri(QStringLiteral("grivelle://nothing"));
  EXPECT_EQ(widgets::currentFloatingMessage(&shell.app()), QStringLiteral("before"));
}

namespace {

// The game open with a digit played that its file, now blocked, does not hold yet.
void playOverABlockedFile(Shell &shell, const SavedGamePtr &game) {
  // Saving comes first so that the game has a proper file, and blocking last so that the digit is
  // played before the file's place is taken.
  saveAll(shell, {game});
  shell.open(game);
  GameScreen *screen = shownGame(shell);
  ASSERT_NE(screen, nullptr);
  QTest::qWait(50);
  playOneDigit(screen);
  blockFileOf(shell, game->uuid);
}

}  // namespace

TEST(ClosingTheWindow, AfterAFailedSaveItAsksAndKeepsTheWindowOpenOnRequest) {
  // Each pass closes the last window, which would otherwise tell the application to quit in the
  // middle of the tests. It is set back at the end.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  for (const bool closeAnyway : {false, true}) {
    Shell shell(QSize(1024, 590));
    const SavedGamePtr game = datedGame(71);
    // The helper's assertions return from the helper alone. This wrapper stops the test as well,
    // before it closes a window over a game that never opened.
    ASSERT_NO_FATAL_FAILURE(playOverABlockedFile(shell, game));
    // As the window system asks when the player closes the window.
    QWindow *window = shell.app().windowHandle();
    window->close();
    // The close event was refused and the question put up in its place, so the window is still
    // visible while the player decides.
    QMessageBox *question = shell.app().closeQuestion();
    ASSERT_NE(question, nullptr) << closeAnyway;
    EXPECT_EQ(question->text(), englishOf(shell).closeUnsavedQuestion());
    EXPECT_TRUE(shell.app().isVisible());
    QTest::qWait(20);
    QAbstractButton *answer = nullptr;
    for (QAbstractButton *button : question->buttons()) {
      // Each pass presses a different button: keep open first, then close anyway.
      if (button->text() ==
          (closeAnyway ? englishOf(shell).closeAnyway() : englishOf(shell).closeKeepOpen()))
        answer = button;
    }
    ASSERT_NE(answer, nullptr);
    window_input::click(answer);
    if (closeAnyway) {
      EXPECT_TRUE(waitUntil([&] { return !shell.app().isVisible(); }));
      // The player gave up the digit, so there is no written game to check in this pass.
      continue;
    }
    ASSERT_TRUE(waitUntil([&] { return shell.app().closeQuestion() == nullptr; }));
    QTest::qWait(50);
    EXPECT_TRUE(shell.app().isVisible());
    // Once the game can be written, closing stores it and asks nothing.
    unblockFileOf(shell, game->uuid);
    // The earlier refusal must not stick: a second close tries the write again and, as it
    // succeeds, goes through without a question.
    window->close();
    EXPECT_EQ(shell.app().closeQuestion(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !shell.app().isVisible(); }));
    ReadResult<SavedGamePtr> written =
        SavedGame::fromFileText(fileOf(shell, game->uuid).toStdString());
    ASSERT_TRUE(written.ok());
    // One below the starting distance, so the digit reached the disk on the way out.
    EXPECT_EQ((*written.value)->distance, game->distance - 1);
  }
  QGuiApplication::setQuitOnLastWindowClosed(true);
}

// As the app ends on a signal: over a failed save, also with the question already open,
// the window closes without asking, and the failed store is logged.
TEST(ClosingTheWindow, AnEndingAppClosesOverAFailedSaveWithoutAskingAndLogsIt) {
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // The log is shared by the whole process and may hold entries from earlier tests, so the count
  // is compared with one taken just before closing and not with zero.
  const auto failedStores = [] {
    int n = 0;
    for (const services::LoggedError &e : services::ErrorLog::instance().entries())
      n += e.source == QLatin1String("autosave") ? 1 : 0;
    return n;
  };
  for (const bool asked : {false, true}) {
    Shell shell(QSize(1024, 590));
    const SavedGamePtr game = datedGame(72);
    ASSERT_NO_FATAL_FAILURE(playOverABlockedFile(shell, game));
    if (asked) {
      // Leaves the question standing unanswered, so the ending app has to take it down as well as
      // the window.
      shell.app().windowHandle()->close();
      ASSERT_NE(shell.app().closeQuestion(), nullptr);
      QTest::qWait(20);
    }
    const int before = failedStores();
    shell.app().closeAnyway();
    EXPECT_TRUE(waitUntil([&] { return !shell.app().isVisible(); })) << asked;
    EXPECT_TRUE(waitUntil([&] { return shell.app().closeQuestion() == nullptr; })) << asked;
    // Asks for more than before and not for exactly one, as closing may try the write more than
    // once.
    EXPECT_GT(failedStores(), before) << asked;
  }
  QGuiApplication::setQuitOnLastWindowClosed(true);
}
