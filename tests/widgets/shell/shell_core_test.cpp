/*
 * Tests how pages are stacked, closed and replaced, and how widgets inside them find the stack,
 * scope and layout they belong to. Tests of the stack alone need just an application object, while
 * the others take a window, a stack and a scope from the fixture. Several effects arrive through
 * the event loop, such as late deletion, layout, loading and timeouts, so those tests send events
 * or wait before they check.
 */
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "l10n/app_localizations.h"
#include "widgets/common/app_title.h"
#include "widgets/shell/album_handle.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/layout_markers.h"
#include "widgets/shell/page_stack.h"

using namespace fixture;
using namespace puzzle;
using namespace widgets;

namespace {

// A page that may refuse to close and may hold unsaved work.
class GuardedPage : public QWidget, public PageCloseGuard {
 public:
  // The two flags are independent: a page can refuse to close without unsaved work, or hold such
  // work and still let itself be closed.
  bool allowClose = true;
  bool unsaved = false;
  bool mayClose() override { return allowClose; }
  bool hasUnsavedWork() const override { return unsaved; }
};

// The counter goes up when a builder runs, not when the list is made, so it tells how many widgets
// the stack really asked for. The builders keep the pointer, so the counter must outlive them;
// null turns counting off.
std::vector<PageSpec> specs(const QStringList &keys, int *built = nullptr) {
  std::vector<PageSpec> list;
  for (const QString &key : keys) {
    list.push_back({key, [built] {
                      if (built) ++*built;
                      return new QWidget;
                    }});
  }
  return list;
}

}  // namespace

TEST(PageStack, PopCarriesTheResultAndNeverClosesTheFirstPage) {
  ensureWidgetApplication();
  PageStack stack;
  stack.push(new QWidget, QStringLiteral("first"));
  QVariant got;
  // The callback given at push receives the value later handed to pop, here 42.
  stack.push(new QWidget, QStringLiteral("second"), [&](const QVariant &r) { got = r; });
  QSignalSpy popped(&stack, &PageStack::popped);

  EXPECT_TRUE(stack.pop(42));
  EXPECT_EQ(got.toInt(), 42);
  EXPECT_EQ(popped.count(), 1);
  EXPECT_EQ(popped.at(0).at(0).toString(), QStringLiteral("second"));
  // One page is left, so pop reports false and the stack stays as it was.
  EXPECT_FALSE(stack.pop());
  EXPECT_EQ(stack.keys(), QStringList{QStringLiteral("first")});
}

TEST(PageStack, AGuardedPageMayRefuseButPopToFirstClosesItAnyway) {
  ensureWidgetApplication();
  PageStack stack;
  stack.push(new QWidget, QStringLiteral("first"));
  auto *guarded = new GuardedPage;
  guarded->allowClose = false;
  guarded->unsaved = true;
  stack.push(guarded, QStringLiteral("edit"));
  stack.push(new QWidget, QStringLiteral("top"));

  // The page with unsaved work lies under another one and is still found.
  EXPECT_TRUE(stack.hasUnsavedWork());
  EXPECT_TRUE(stack.pop());
  // The first pop closed the unguarded top page. This one meets the guard, so the depth stays at
  // 2.
  EXPECT_FALSE(stack.pop());
  EXPECT_EQ(stack.depth(), 2);

  // A QPointer turns null when its widget is destroyed, which shows that the page is deleted and
  // not merely taken off the stack.
  QPointer<QWidget> watched = guarded;
  stack.popToFirst();
  EXPECT_EQ(stack.depth(), 1);
  EXPECT_FALSE(stack.hasUnsavedWork());
  // No event loop is running here, so pending deletions are carried out by hand before the pointer
  // is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

TEST(PageStack, APageListKeepsTheWidgetsOfKeysStillPresent) {
  ensureWidgetApplication();
  PageStack stack;
  int built = 0;
  stack.setPages(specs({"album", "album/a", "album/a/b"}, &built));
  QWidget *kept = stack.page(QStringLiteral("album/a"));
  // The spies start after the first list, so they count the later calls alone.
  QSignalSpy dropped(&stack, &PageStack::dropped);
  QSignalSpy changed(&stack, &PageStack::changed);

  stack.setPages(specs({"album", "album/a", "game/1"}, &built));
  // Three widgets come from the first list and one from the second, for game/1; the two keys in
  // both lists reuse theirs.
  EXPECT_EQ(built, 4);
  EXPECT_EQ(stack.page(QStringLiteral("album/a")), kept);
  EXPECT_EQ(stack.topPage(), stack.page(QStringLiteral("game/1")));
  EXPECT_EQ(stack.currentWidget(), stack.topPage());
  ASSERT_EQ(dropped.count(), 1);
  EXPECT_EQ(dropped.at(0).at(0).toString(), QStringLiteral("album/a/b"));
  EXPECT_EQ(changed.count(), 1);

  // The same keys again build nothing and send no further change signal.
  stack.setPages(specs({"album", "album/a", "game/1"}, &built));
  EXPECT_EQ(built, 4);
  EXPECT_EQ(changed.count(), 1);
}

TEST(PageStack, OfFindsTheNearestAndRootOfTheOutermostStack) {
  ensureWidgetApplication();
  PageStack outer;
  auto *page = new QWidget;
  outer.push(page);
  // The inner stack is a child of a page in the outer one, so a search upwards from innerPage
  // meets inner first and outer last, while one from the page itself starts above inner.
  auto *inner = new PageStack(page);
  auto *innerPage = new QWidget;
  inner->push(innerPage);
  EXPECT_EQ(PageStack::of(innerPage), inner);
  EXPECT_EQ(PageStack::rootOf(innerPage), &outer);
  EXPECT_EQ(PageStack::of(page), &outer);
}

TEST(AppBar, TheBackArrowShowsAbovePageOneAndClosesOnlyThatPage) {
  AppFixture app;
  auto *home = new QWidget;
  auto *homeBar = new AppBar(home);
  app.stack().push(home, QStringLiteral("home"));
  auto *second = new QWidget;
  auto *bar = new AppBar(second);
  app.stack().push(second, QStringLiteral("second"));
  app.window().show();
  // A button counts as visible only while its window is shown, so the window must be up before the
  // arrow is checked and clicked.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window()));

  EXPECT_TRUE(bar->backButton()->isVisible());
  EXPECT_EQ(bar->backButton()->toolTip(), QStringLiteral("Back"));
  QTest::mouseClick(bar->backButton(), Qt::LeftButton);
  EXPECT_EQ(app.stack().depth(), 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(homeBar->backButton()->isVisible());
  EXPECT_TRUE(app.window().isVisible());

  // The bar already on screen must change its tooltip. The test asks only that it is no longer the
  // English one, so it does not depend on the translation's wording.
  app.setLanguage(QStringLiteral("de"));
  EXPECT_NE(homeBar->backButton()->toolTip(), QStringLiteral("Back"));
}

// The bar lays its row out itself: the title starts as far in with or without a back
// arrow before it, and the application title chooses its long form only where the room it
// is drawn in holds it whole.
TEST(AppBar, TheRowIsLaidOutAndTheTitleFitsTheRoomItIsDrawnIn) {
  AppFixture app;
  auto *page = new QWidget;
  auto *bar = new AppBar(page);
  auto *title = new AppTitle;
  const QString full = QStringLiteral("Grivelle 2.15.7 build 6069");
  // The text is set for the class, not for this one title, so the last line of the test puts the
  // usual one back for later tests.
  AppTitle::setText([full](const AppLocalizations &, bool shortForm) {
    return shortForm ? QStringLiteral("Grivelle") : full;
  });
  bar->setTitleWidget(title);
  auto *action = new QToolButton;
  action->setText(QStringLiteral("A"));
  bar->addTrailing(action);
  app.stack().push(page, QStringLiteral("home"));
  app.window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window()));
  const int textWidth = QFontMetrics(title->font()).horizontalAdvance(full);
  // Each pass sizes the bar so that the title gets the text's width plus extra. With a bar of 800,
  // a title of 700 and a text of 180, an extra of 4 makes the bar 284 and the title 184. One less
  // than the inset is the widest case that must still fall short.
  for (const int extra : {0, 4, 8, AppBar::kTitleInset - 1, 200}) {
    SCOPED_TRACE(extra);
    // The title's own width holds the long text in every case but the room inside it
    // (its inset taken off) only in the last.
    bar->resize(bar->width() - title->width() + textWidth + extra, AppBar::kBarHeight);
    QCoreApplication::processEvents();
    // Lays the row out at once, so the positions below belong to the new width.
    bar->layout()->activate();
    QCoreApplication::processEvents();
    ASSERT_GE(title->width(), textWidth);
    const QFontMetrics metrics(title->font());
    EXPECT_LE(metrics.horizontalAdvance(title->text()), title->contentsRect().width())
        << title->text().toStdString();
    // Checks both directions: the long form must show when it fits and must not when it does not.
    EXPECT_EQ(title->text() == full, title->contentsRect().width() >= textWidth);
    EXPECT_EQ(title->mapTo(bar, QPoint(0, 0)).x() + title->contentsMargins().left(),
              bar->layout()->contentsMargins().left() + AppBar::kTitleInset);
    EXPECT_EQ(action->mapTo(bar, QPoint(action->width(), 0)).x(),
              bar->width() - bar->layout()->contentsMargins().right());
  }
  AppTitle::setText([](const AppLocalizations &catalog, bool) { return catalog.appTitle(); });
}

TEST(FloatingMessage, ANewMessageReplacesTheOldAndTimesOut) {
  AppFixture app;
  app.window().show();
  showFloatingMessage(&app.stack(), QStringLiteral("one"));
  showFloatingMessage(&app.stack(), QStringLiteral("two"), std::chrono::milliseconds(50));
  // Carries out the deletion of the replaced message, which would otherwise still be counted among
  // the window's labels below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(currentFloatingMessage(&app.window()), QStringLiteral("two"));
  EXPECT_EQ(app.window().findChildren<QLabel *>().size(), 1);
  EXPECT_TRUE(waitUntil([&] { return currentFloatingMessage(&app.window()).isEmpty(); }));
}

TEST(AppScope, ObjectsAreMadeOnFirstRequestAndFoundFromAnyWidget) {
  AppFixture app;
  auto *page = new QWidget;
  app.stack().push(page);
  auto *child = new QLabel(page);
  ASSERT_EQ(AppScope::of(child), &app.scope());

  models::AlbumSession &session = app.scope().session();
  EXPECT_EQ(&app.scope().session(), &session);
  EXPECT_EQ(&app.scope().engine(), &AppScope::of(child)->engine());
  // The settings finish loading some time after the first request, so the test waits instead of
  // checking at once.
  EXPECT_TRUE(waitUntil([&] { return app.scope().settings().loaded(); }));
  // An object without a parent has no scope above it, and the lookup answers null.
  QObject loose;
  EXPECT_EQ(AppScope::of(&loose), nullptr);
}

TEST(AlbumHandle, ADetachOfAnOlderLayoutLeavesTheNewerAttached) {
  AppFixture app;
  AlbumHandle handle;
  PageStack older;
  PageStack newer;
  handle.attach(&app.scope().session(), &older);
  handle.attach(&app.scope().session(), &newer);
  // The handle now points to the newer stack, so a detach naming the older one changes nothing. A
  // new layout can thus attach before the old one lets go.
  handle.detach(&older);
  EXPECT_EQ(handle.navigator(), &newer);
  handle.detach(&newer);
  EXPECT_EQ(handle.session(), nullptr);
}

TEST(AlbumHandle, ShowInAlbumClosesPagesAndGoesToTheGamesList) {
  AppFixture app;
  app.stack().push(new QWidget, QStringLiteral("root"));
  app.stack().push(new QWidget, QStringLiteral("import"));
  models::SavedGameFields fields;
  fields.uuid = QStringLiteral("00000000-0000-4000-8000-000000000001");
  fields.mapType = SudokuMapType::irregular;
  fields.adjType = SudokuAdjType::xSudoku;
  fields.difficulty = SudokuDifficulty::hard;
  const models::SavedGame game(fields);

  models::AlbumSession &session = app.scope().session();
  // The game is passed in directly and was not saved first. The path comes from its map type,
  // adjacency type and difficulty, and the place to scroll to from its uuid.
  app.scope().handle().showInAlbum(app.stack(), session, game);
  EXPECT_EQ(app.stack().depth(), 1);
  EXPECT_EQ(session.path(), models::AlbumPath(SudokuMapType::irregular, SudokuAdjType::xSudoku,
                                              SudokuDifficulty::hard));
  EXPECT_EQ(session.scrollTo(), fields.uuid);
}

TEST(LayoutMarkers, ViewsLearnTheirLayoutFromTheirParents) {
  AppFixture app;
  // Declared after the fixture, so it is destroyed before the session it is marked with.
  QWidget split;
  auto *pane = new QWidget(&split);
  auto *inPane = new QWidget(pane);
  auto *outside = new QWidget(&split);
  SplitViewScope::mark(&split, &app.scope().session());
  AlbumPane::mark(pane);
  EXPECT_EQ(SplitViewScope::of(inPane), &app.scope().session());
  EXPECT_TRUE(AlbumPane::of(inPane));
  // This widget lies in the split view but not under the marked pane, so the two markers are told
  // apart.
  EXPECT_FALSE(AlbumPane::of(outside));
  EXPECT_EQ(SplitViewScope::of(&app.window()), nullptr);
}
