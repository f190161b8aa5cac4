/*
 * Runs the app's start-up steps behind a real home page and checks what ends up in the error log,
 * the stores and the floating message. A test builds an AppFixture, holds its workers, prepares
 * the folder on disk and only then pushes a HomeScreen, because showing the page sets the run
 * going. Startup::of is the meeting point: page and test both ask it for the run of the same
 * stores, so the test can wait on the very run the page reports. The error log is shared by the
 * whole process, so tests that read it note its size first and look at the newer entries.
 */
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app_fixture.h"
#include "full_disk.h"
#include "game_fixture.h"
#include "l10n/app_localizations.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "screens/album/home_screen.h"
#include "screens/album/startup.h"
#include "services/error_log.h"
#include "widgets/album/album_row.h"
#include "widgets/album/thumbnail_box.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/page_stack.h"
#include "window_input.h"

using namespace screens;
using namespace puzzle;

namespace {

// Short names for the two catalog texts, so that the case table can be written before an app and
// its language exist. expectedText turns them into the real texts.
const QString kAlbumText = QStringLiteral("album");
const QString kPuzzlesText = QStringLiteral("puzzles");

// How the app-wide stores are laid out: a real failure comes from a path taken by a file.
enum class Folders { fine, gamesFolderIsAFile, queuesFolderIsAFile };

// Gives the stores their folders below the fixture's own. A one-byte file named taken is written
// in every case, but it matters only when a store is pointed at it: a folder cannot be made where
// a file stands, so that store's step fails by itself, without an injected error. The archive path
// names a file the tests never create, so the queue folder is the source of puzzles.
widgets::AppScope::Options optionsFor(const QString &folder, Folders folders) {
  QString games = folder + "/games";
  QString queues = folder + "/queues";
  if (folders == Folders::gamesFolderIsAFile) games = folder + "/taken";
  if (folders == Folders::queuesFolderIsAFile) queues = folder + "/taken";
  QFile taken(folder + "/taken");
  taken.open(QIODevice::WriteOnly);
  taken.write("x");
  return {games, queues, folder + "/no_archive.z"};
}

// The start-up run of the app's stores, made as the home page makes it.
std::shared_ptr<screens::detail::Startup> startupOf(fixture::AppFixture &app) {
  // Asking again for the same stores hands back the same run, which is why this may be called over
  // and over inside a wait.
  return screens::detail::Startup::of(app.scope().store(), app.scope().queue(),
                                      app.scope().options().failStartupStep);
}

// Collects the step names from log entries at index from and later. The prefix "startup: " is nine
// characters long, so mid(9) turns "startup: queues" into "queues". Entries from other sources are
// passed over, and a step logged twice counts once because the result is a set.
std::set<QString> loggedStartupSteps(size_t from) {
  std::set<QString> steps;
  // A copy of the list is walked by index, so from may equal or exceed the size; the loop then
  // does nothing and the set stays empty.
  const auto entries = services::ErrorLog::instance().entries();
  for (size_t i = from; i < entries.size(); ++i) {
    if (entries[i].source.startsWith("startup: ")) steps.insert(entries[i].source.mid(9));
  }
  return steps;
}

// One row of the start-up table. injected holds the steps made to fail on purpose and expectFailed
// those that must be reported as failed; they differ where the failure comes from the folder
// layout, as in queuesRealFailure, where nothing is injected and "queues" still fails.
struct StartupCase {
  const char *name;
  Folders folders;
  std::set<QString> injected;
  std::set<QString> expectFailed;
  QString expectMessage;  // the catalog texts by their short names, one per line
};

class StartupRun : public ::testing::TestWithParam<StartupCase> {
 protected:
  // The widget application must exist before the test body builds windows.
  void SetUp() override { fixture::ensureWidgetApplication(); }
};

// One ready easy square puzzle in the queue folder, which seeding moves into the album.
bool queueOneReadyPuzzle(const QString &folder) {
  const models::PuzzleQueueEntry entry{fixture::stateFromClues(fixture::kClassicPuzzle),
                                       std::vector<int>(9, 0), SudokuMapType::square,
                                       SudokuAdjType::normal, SudokuDifficulty::easy};
  // The folder has to be made by hand, since the stores have not run yet and QFile does not create
  // missing parents.
  QDir().mkpath(folder + "/queues");
  QFile bin(folder + "/queues/queue_0_0_1.json");
  // The file holds a JSON array with a single entry. False comes back if opening or writing fails;
  // on success the bytes reach the disk when bin is destroyed at the return, before any caller
  // starts the app's run.
  return bin.open(QIODevice::WriteOnly) &&
         bin.write("[" + models::compactJson(entry.toJson()) + "]") > 0;
}

// Builds the message from short names, one per line: "album\npuzzles" becomes the album text, a
// line break and the puzzle text. Any name other than "album" reads as the puzzle text. Skipping
// empty parts matters for the cases that expect silence, because splitting "" would otherwise give
// one empty part and with it a puzzle text.
QString expectedText(const QString &pattern, const AppLocalizations &l10n) {
  QStringList lines;
  for (const QString &line : pattern.split('\n', Qt::SkipEmptyParts)) {
    lines << (line == kAlbumText ? l10n.startupAlbumFailed() : l10n.startupPuzzlesFailed());
  }
  return lines.join('\n');
}

HomeScreen *pushHome(fixture::AppFixture &app) {
  auto *home = new HomeScreen;
  app.stack().push(home, "home");
  return home;
}

// Home shown, and its start-up run once it has finished and told the player; null when it
// did not.
std::shared_ptr<screens::detail::Startup> finishedStartup(fixture::AppFixture &app) {
  // The page goes onto the stack before the window is shown, so the first paint already has the
  // home page in it.
  pushHome(app);
  app.window().show();
  std::shared_ptr<screens::detail::Startup> run;
  const bool finished = fixture::waitUntil([&] {
    // Both conditions are needed: the steps may be finished while the page has yet to tell the
    // player, and the message is checked right after this returns.
    run = startupOf(app);
    return run->done().isFinished() && run->reported;
  });
  return finished ? run : nullptr;
}

}  // namespace

TEST_P(StartupRun, LogsEachFailedStepAndShowsOneMessage) {
  const StartupCase &c = GetParam();
  // The hook below keeps its own copy of the set, as it is stored in the options and called later,
  // while the run is under way.
  const std::set<QString> injected = c.injected;
  fixture::AppFixture app(QSize(800, 600), [&c, injected](const QString &folder) {
    widgets::AppScope::Options options = optionsFor(folder, c.folders);
    // Asked with the name of a step: a text makes that step fail with it, nullopt lets the step go
    // on.
    options.failStartupStep = [injected](const QString &step) -> std::optional<QString> {
      if (injected.count(step) != 0) return QStringLiteral("injected failure");
      return std::nullopt;
    };
    return options;
  });
  // Must come before the page is shown. The depth counts at the end hold only if no worker adds
  // puzzles to the queue in the meantime.
  app.holdWorkers();
  // One ready puzzle on disk, which seeding moves into the album.
  if (c.folders != Folders::queuesFolderIsAFile) {
    // Skipped when the queue store is pointed at the taken file, as it would not read this folder
    // anyway.
    ASSERT_TRUE(queueOneReadyPuzzle(app.folder()));
  }
  // Taken before the run starts, so that entries left by earlier tests in the same process stay
  // out of the comparison.
  const size_t logBefore = services::ErrorLog::instance().entries().size();
  const std::shared_ptr<screens::detail::Startup> run = finishedStartup(app);
  ASSERT_TRUE(run) << c.name;
  // The failed set must match exactly: a missing step and an extra one both fail the case.
  EXPECT_EQ(run->done().result().failed, c.expectFailed) << c.name;
  // The log is bounded; the run's own entries are the newest.
  EXPECT_EQ(loggedStartupSteps(
                std::min(logBefore, services::ErrorLog::kCapacity - c.expectFailed.size())),
            c.expectFailed)
      << c.name;
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  // With an empty expectMessage this demands that no message is up, as in onlyLogged, where three
  // steps fail and the player hears nothing.
  EXPECT_EQ(widgets::currentFloatingMessage(&app.window()), expectedText(c.expectMessage, l10n))
      << c.name;
  // Workers start even after a failed queue load, unless their own step failed.
  const bool generatorsRan = c.injected.count("generators") == 0;
  // Looks at one kind of puzzle as a sample of whether the generators step got through.
  EXPECT_EQ(!app.scope().queue().workersOf("0_0_0").empty(), generatorsRan) << c.name;
  // No seeding after a failed album: the puzzle stays queued.
  const int left = app.scope().queue().depth(SudokuMapType::square, SudokuAdjType::normal,
                                             SudokuDifficulty::easy);
  // A failed album leaves no games in the store, and the puzzle written above is still waiting, so
  // the depth is 1. In albumAndGenerators, for instance, the queue loads well and keeps its one
  // entry.
  if (c.expectFailed.count("album") != 0) {
    EXPECT_TRUE(app.scope().store().games().empty()) << c.name;
    EXPECT_EQ(left, c.folders == Folders::queuesFolderIsAFile ? 0 : 1) << c.name;
  } else if (c.expectFailed.count("album seed") == 0 && c.expectFailed.count("queues") == 0) {
    // The good path moves the puzzle: one game more in the album, one entry fewer in the queue.
    // When "album seed" or "queues" fails, neither count is checked.
    EXPECT_EQ(app.scope().store().games().size(), 1u) << c.name;
    EXPECT_EQ(left, 0) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupRun,
    ::testing::Values(
        StartupCase{"allSteps", Folders::fine, {}, {}, ""},
        StartupCase{"queues", Folders::fine, {"queues"}, {"queues"}, "puzzles"},
        StartupCase{"queuesRealFailure", Folders::queuesFolderIsAFile, {}, {"queues"}, "puzzles"},
        StartupCase{"queuesAndGenerators",
                    Folders::fine,
                    {"queues", "generators"},
                    {"queues", "generators"},
                    "puzzles"},
        StartupCase{"albumAndGenerators",
                    Folders::fine,
                    {"album", "generators"},
                    {"album", "generators"},
                    "album\npuzzles"},
        StartupCase{"albumRealFailure", Folders::gamesFolderIsAFile, {}, {"album"}, "album"},
        StartupCase{"onlyLogged",
                    Folders::fine,
                    {"album seed", "visit count", "storage note"},
                    {"album seed", "visit count", "storage note"},
                    ""}),
    [](const ::testing::TestParamInfo<StartupCase> &param) {
      // The name becomes part of the test's name, where GoogleTest accepts only letters, digits
      // and underscores and wants no name twice.
      return std::string(param.param.name);
    });

// Checks the mapping from failed steps to messages alone, without a run. The album text comes
// first even for {"generators", "album"}, and "queues" with "generators" gives the puzzle text
// once, not twice.
TEST(StartupMessages, AlbumFirstAndThePuzzleTextOnce) {
  fixture::AppFixture app;
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  const struct {
    std::set<QString> failed;
    QStringList expect;
  } cases[] = {
      {{}, {}},
      {{"album seed", "visit count", "storage note"}, {}},
      {{"generators"}, {l10n.startupPuzzlesFailed()}},
      {{"queues", "generators"}, {l10n.startupPuzzlesFailed()}},
      {{"generators", "album"}, {l10n.startupAlbumFailed(), l10n.startupPuzzlesFailed()}},
  };
  for (const auto &c : cases) EXPECT_EQ(startupMessages(c.failed, l10n), c.expect);
  // "album seed" by itself is silent in the table above, but together with a full disk it yields
  // the disk text, since that is something the player can act on.
  EXPECT_EQ(startupMessages({"album seed"}, l10n, util::FailureKind::diskFull),
            QStringList{l10n.failureDiskFull()});
}

// A first start on a full disk: seeding writes no game, leaves no empty file, keeps the
// puzzle queued and tells the player why.
TEST(StartupRunOnAFullDisk, SeedingSaysTheDiskIsFullAndLeavesNothingBehind) {
  fixture::AppFixture app(QSize(800, 600),
                          [](const QString &folder) { return optionsFor(folder, Folders::fine); });
  app.holdWorkers();
  ASSERT_TRUE(queueOneReadyPuzzle(app.folder()));
  // Set up after the puzzle file is written, because from here on writes below the folder are
  // refused.
  fixture::FullDisk full(app.folder());
  const std::shared_ptr<screens::detail::Startup> run = finishedStartup(app);
  ASSERT_TRUE(run);
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  EXPECT_EQ(run->done().result().storage, util::FailureKind::diskFull);
  EXPECT_EQ(widgets::currentFloatingMessage(&app.window()), l10n.failureDiskFull());
  EXPECT_TRUE(QDir(app.folder()).entryList({"*.gvljson"}, QDir::Files).isEmpty());
  EXPECT_TRUE(app.scope().store().games().empty());
  // The entry leaves the queue only when its game could be saved, so a failed save must leave the
  // depth at 1.
  EXPECT_EQ(app.scope().queue().depth(SudokuMapType::square, SudokuAdjType::normal,
                                      SudokuDifficulty::easy),
            1);
}

// A start over a games folder that takes no writes says so at once, before any move is lost.
TEST(StartupRunOnAFullDisk, AReadOnlyGamesFolderIsToldAtTheStart) {
  fixture::AppFixture app(QSize(800, 600),
                          [](const QString &folder) { return optionsFor(folder, Folders::fine); });
  app.holdWorkers();
  // The same helper with another error code: EROFS stands for a read-only file system, and the run
  // must report readOnly instead of diskFull.
  fixture::FullDisk readOnly(app.folder(), EROFS);
  const std::shared_ptr<screens::detail::Startup> run = finishedStartup(app);
  ASSERT_TRUE(run);
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  EXPECT_EQ(run->done().result().failed.count(QStringLiteral("games folder")), 1u);
  EXPECT_EQ(run->done().result().storage, util::FailureKind::readOnly);
  EXPECT_TRUE(widgets::currentFloatingMessage(&app.window()).contains(l10n.startupFolderReadOnly()))
      << widgets::currentFloatingMessage(&app.window()).toStdString();
  // A read-only folder gives two lines, first what is affected and then why. With diskFull the
  // same failed step gives a single line.
  EXPECT_EQ(startupMessages({"games folder"}, l10n, util::FailureKind::readOnly),
            (QStringList{l10n.startupFolderReadOnly(), l10n.failureReadOnly()}));
  // A full disk is told as such.
  EXPECT_EQ(startupMessages({"games folder"}, l10n, util::FailureKind::diskFull),
            QStringList{l10n.failureDiskFull()});
  EXPECT_FALSE(QFileInfo::exists(QDir(app.folder()).filePath(".grivelle-write-check")));
}

// A home page closed before the run ends leaves the message to the next home page, which
// shows it once; a later home page (a layout switch) shows nothing more.
TEST(HomeStartup, AnEarlyClosedPageLeavesTheMessageToTheNextOnce) {
  fixture::AppFixture app(QSize(800, 600), [](const QString &folder) {
    widgets::AppScope::Options options = optionsFor(folder, Folders::fine);
    options.failStartupStep = [](const QString &step) -> std::optional<QString> {
      // A failed "queues" step is one the player is told about, so there is a message to hand from
      // page to page.
      if (step == "queues") return QStringLiteral("injected failure");
      return std::nullopt;
    };
    return options;
  });
  app.holdWorkers();
  // A plain page at the bottom, so that popping the home page leaves a page in the window that
  // knows nothing of the run.
  auto *root = new QWidget;
  app.stack().push(root, "root");
  app.window().show();
  auto *first = new HomeScreen;
  app.stack().push(first, "first");
  // Painted once: the run starts; the page goes before it ends.
  ASSERT_TRUE(fixture::waitUntil([&] { return startupOf(app) != nullptr; }));
  // Lets pending events through once, so the first page gets its chance to paint before it is
  // popped.
  QTest::qWait(0);
  app.stack().pop();
  std::shared_ptr<screens::detail::Startup> run = startupOf(app);
  ASSERT_TRUE(fixture::waitUntil([&] { return run->done().isFinished(); }));
  // Gives a late message time to appear. Without the pause, the two checks below could pass merely
  // by looking too early.
  QTest::qWait(50);
  // Finishing and reporting are separate: the run is done, but reported stays false until a page
  // has shown the message.
  EXPECT_FALSE(run->reported);
  EXPECT_EQ(widgets::currentFloatingMessage(&app.window()), QString());

  pushHome(app);
  ASSERT_TRUE(fixture::waitUntil([&] { return run->reported; }));
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  EXPECT_EQ(widgets::currentFloatingMessage(&app.window()), l10n.startupPuzzlesFailed());
  // The second page picked up the finished run; a fresh run would have failed and reported anew,
  // and proved nothing about the hand-over.
  EXPECT_EQ(startupOf(app), run);

  // A new home page after the message went finds the run reported.
  widgets::showFloatingMessage(&app.window(), QString(), std::chrono::milliseconds(1));
  QTest::qWait(20);
  // Back to the root page, so the next home page is built from nothing as after a layout switch.
  app.stack().popToFirst();
  pushHome(app);
  // Nothing can be waited for when nothing should happen, so the test allows a fixed 100 ms for a
  // wrong second message.
  QTest::qWait(100);
  EXPECT_NE(widgets::currentFloatingMessage(&app.window()), l10n.startupPuzzlesFailed());
}

TEST(HomeScreen, FourVariantRowsWithCountsAndATapMovesThePath) {
  fixture::AppFixture app(QSize(800, 600),
                          [](const QString &folder) { return optionsFor(folder, Folders::fine); });
  app.holdWorkers();
  auto *home = pushHome(app);
  app.window().show();
  // The rows take their counts from the store, so it has to be loaded before they are compared.
  ASSERT_TRUE(fixture::waitUntil([&] { return app.scope().store().loaded(); }));
  ASSERT_EQ(home->rows().size(), 4u);
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  const QStringList titles = {l10n.variantSquare(), l10n.variantSquareX(), l10n.variantIrregular(),
                              l10n.variantIrregularX()};
  // No games exist yet: each row counts 0, shows the placeholder in place of a thumbnail, and is
  // not selected. The titles fix the order of the rows.
  for (int i = 0; i < 4; ++i) {
    widgets::AlbumRow *row = home->rows()[static_cast<size_t>(i)];
    EXPECT_EQ(row->title(), titles[i]);
    EXPECT_EQ(row->subtitle(), l10n.gameListSavedGamesCount(0));
    EXPECT_TRUE(row->findChild<widgets::ThumbnailBox *>()->placeholder());
    EXPECT_FALSE(row->selected());
  }
  // Row 3 is the last, irregular with the X rule, and the session's path must name just that pair,
  // with no difficulty or slide.
  window_input::click(home->rows()[3]);
  EXPECT_TRUE(home->rows()[3]->selected());
  EXPECT_EQ(app.scope().session().path(),
            models::AlbumPath(SudokuMapType::irregular, SudokuAdjType::xSudoku));
}

// A new user's first start with the packaged archive: two games of every kind, no
// exemplars, twenty per variant; a second start over the same folder adds nothing.
TEST(HomeStartup, AFirstStartSeedsTwoGamesOfEveryKindOnce) {
  fixture::ensureWidgetApplication();
  // Declared outside both fixtures, so the folder outlives the first app and still holds its games
  // when the second starts.
  QTemporaryDir documents;
  const QString folder = documents.path() + "/GrivelleGames";
  // The folder offered by the fixture is ignored in favour of the shared one; otherwise the second
  // start would find an empty folder of its own.
  const auto options = [folder](const QString &) {
    return widgets::AppScope::Options{folder, {}, {}};
  };
  {
    // The inner block ends the first app before the second opens the same folder.
    fixture::AppFixture app(QSize(800, 600), options);
    app.holdWorkers();
    auto *home = pushHome(app);
    app.window().show();
    ASSERT_TRUE(fixture::waitUntil(
        [&] {
          auto run = startupOf(app);
          return run->done().isFinished() && run->reported;
        },
        60000));
    const auto &games = app.scope().store().games();
    // Two games of each kind make 80 in all, so there are 40 kinds, ten under each of the four
    // variants. That gives the 20 per row checked further down.
    ASSERT_EQ(games.size(), 80u);
    for (const auto &kind : models::PuzzleQueueStore::allCombos()) {
      const auto n = std::count_if(games.begin(), games.end(), [&kind](const auto &g) {
        return g->mapType == kind.mapType && g->adjType == kind.adjType &&
               g->difficulty == kind.difficulty;
      });
      EXPECT_EQ(n, 2) << kind.key().toStdString();
    }
    EXPECT_TRUE(app.scope().store().exemplars().empty());
    const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
    // The rows are refreshed on their own time after the run has finished, so the last one is
    // waited for before the others are read.
    ASSERT_TRUE(fixture::waitUntil([&] {
      return home->rows().size() == 4 &&
             home->rows()[3]->subtitle() == l10n.gameListSavedGamesCount(20);
    }));
    for (widgets::AlbumRow *row : home->rows()) {
      EXPECT_EQ(row->subtitle(), l10n.gameListSavedGamesCount(20));
      EXPECT_FALSE(row->findChild<widgets::ThumbnailBox *>()->placeholder());
    }
    EXPECT_EQ(widgets::currentFloatingMessage(&app.window()), QString());
  }
  fixture::AppFixture again(QSize(800, 600), options);
  again.holdWorkers();
  pushHome(again);
  again.window().show();
  ASSERT_TRUE(fixture::waitUntil(
      [&] {
        // This time only the end of the run is awaited, since the message is not looked at.
        auto run = screens::detail::Startup::of(again.scope().store(), again.scope().queue());
        return run->done().isFinished();
      },
      60000));
  // Still 80, not 160: seeding must see that the album already has its games.
  EXPECT_EQ(again.scope().store().games().size(), 80u);
}

TEST(HomeStartup, ARepairThatFailsIsLoggedUnderItsOwnName) {
  fixture::ensureWidgetApplication();
  fixture::AppFixture app(QSize(800, 600),
                          [](const QString &folder) { return optionsFor(folder, Folders::fine); });
  app.holdWorkers();
  // A folder holding something stands where the ledger goes.
  const QString blocked = app.folder() + "/games/repairs.json";
  // The extra folder inside makes the place non-empty, so a file can neither be written there nor
  // be moved over it.
  ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
  const size_t logBefore = services::ErrorLog::instance().entries().size();
  pushHome(app);
  app.window().show();
  ASSERT_TRUE(fixture::waitUntil([&] {
    return screens::detail::Startup::of(app.scope().store(), app.scope().queue())
        ->done()
        .isFinished();
  }));
  const auto entries = services::ErrorLog::instance().entries();
  std::vector<services::LoggedError> repair;
  for (size_t i = std::min(logBefore, entries.size()); i < entries.size(); ++i) {
    // Entries are picked by the blocked path in their message, not by their source, since the
    // source is the thing under test.
    if (entries[i].message.contains(blocked)) repair.push_back(entries[i]);
  }
  // Stops the test unless there is exactly one entry, which also makes repair[0] below valid.
  ASSERT_EQ(repair.size(), 1u);
  EXPECT_EQ(repair[0].source, "duplicate repair");
}
