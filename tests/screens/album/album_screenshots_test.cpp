/*
 * Puts the album pages and the new game dialog into a fixed set of states and saves a picture of
 * each as a PNG, once per colour scheme. The scheme's name is the test parameter: it selects the
 * theme during set-up and begins the name of each file. Games are stored before the pages that
 * show them are pushed; each step then changes the window, lets it settle and grabs it. The checks
 * cover the set-up and the writing of the files, not how the pictures look. The album's workers
 * are held, so a page that is generating stays in that state while it is grabbed.
 */
#include <QDir>
#include <QThread>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "game_fixture.h"
#include "l10n/app_localizations.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "screens/album/album_add_flow.h"
#include "screens/album/difficulty_screen.h"
#include "screens/album/game_list_screen.h"
#include "screens/album/home_screen.h"
#include "screens/album/paged_view.h"
#include "screens/album/slideshow_screen.h"
#include "screens/game/new_game_dialog.h"
#include "theme/app_theme.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/page_stack.h"
#include "window_input.h"

using namespace screens;
using namespace puzzle;
using models::SavedGamePtr;

namespace {

// Pictures of the album pages for a person to look at, saved under the build tree.
class AlbumScreenshots : public ::testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    theme::AppTheme::select(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(app.loadAlbumWithHeldWorkers());
    app.window().show();
  }
  // The selected theme is static state that outlives the fixture, so each test puts it back for
  // whatever runs next in the same process.
  void TearDown() override { theme::AppTheme::select(u"earthy"); }

  // Settles the windows first, so a caller need not wait after its last change. The scheme leads
  // the file name, which keeps the runs from overwriting each other: "home" under earthy becomes
  // earthy_home.png.
  void save(const QString &name) {
    fixture::settleWindows();
    const QString dir = QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + "/" + QString::fromLatin1(GetParam()) + "_" + name + ".png";
    EXPECT_TRUE(app.window().grab().save(path)) << path.toStdString();
  }

  // Six hard square games: one won, one played, one imported.
  std::vector<SavedGamePtr> sixGames() {
    std::vector<SavedGamePtr> made;
    for (int i = 0; i < 6; ++i) {
      // All six games share the same clues and differ in their uuid, whose last digit is the
      // index, and in the fields changed below.
      models::PuzzleQueueEntry entry{fixture::stateFromClues(fixture::kClassicPuzzle),
                                     std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0},
                                     SudokuMapType::square, SudokuAdjType::normal,
                                     SudokuDifficulty::hard};
      // A game is built from changed fields rather than changed in place: the fields are copied
      // out, edited, and made into a new game under the same uuid.
      models::SavedGameFields f =
          savedGameFromEntry(entry, QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(i))
              ->fields();
      if (i == 1) f.userHasWon = true;
      if (i == 2) f.distance = 12;
      if (i == 3) {
        f.origin = models::PuzzleOriginInfo{
            models::PuzzleOrigin::imported, {}, {}, models::Timestamp::now(), {}};
      }
      SavedGamePtr game = models::SavedGame::make(f);
      fixture::waitFor(app.scope().store().save(game).then([](auto) { return true; }));
      made.push_back(game);
    }
    // The exemplar is set only after the loop, when the game it names is already in the store.
    fixture::waitFor(app.scope()
                         .store()
                         .setExemplar(SudokuMapType::square, SudokuAdjType::normal,
                                      SudokuDifficulty::hard, made[0]->uuid)
                         .then([] { return true; }));
    return made;
  }

  fixture::AppFixture app{
      QSize(480, 720), [](const QString &folder) {
        return widgets::AppScope::Options{folder, folder + "/queues", folder + "/no_archive.z"};
      }};
};

}  // namespace

TEST_P(AlbumScreenshots, AlbumPages) {
  const auto games = sixGames();
  app.stack().push(new HomeScreen, "home");
  fixture::settleWindows();
  save("home");
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  widgets::showFloatingMessage(&app.window(),
                               l10n.startupAlbumFailed() + "\n" + l10n.startupPuzzlesFailed());
  save("two_line_message");
  // An empty message for one millisecond takes the place of the last one, which would otherwise
  // still cover part of the next pictures.
  widgets::showFloatingMessage(&app.window(), QString(), std::chrono::milliseconds(1));
  app.stack().push(new DifficultyScreen(SudokuMapType::square, SudokuAdjType::normal), "variant");
  save("difficulty_list");
  app.stack().push(new GameListScreen(SudokuMapType::square, SudokuAdjType::normal,
                                      SudokuDifficulty::hard, std::nullopt),
                   "list");
  fixture::settleWindows();
  save("game_list_6");
  app.window().resize(1000, 700);
  fixture::settleWindows();
  save("game_list_6_wide");
  app.window().resize(480, 720);
  // Index 1 is the second game saved, hence "2 of 6" in the picture's name.
  auto *show = new SlideshowScreen(SudokuMapType::square, SudokuAdjType::normal,
                                   SudokuDifficulty::hard, games[1]->uuid);
  app.stack().push(show, "slides");
  fixture::settleWindows();
  save("slideshow_2_of_6");
  app.stack().popToFirst();
  // sixGames() saves square games only, so this kind has none and the page starts empty.
  auto *empty = new GameListScreen(SudokuMapType::irregular, SudokuAdjType::xSudoku,
                                   SudokuDifficulty::easy, std::nullopt);
  app.stack().push(empty, "empty");
  fixture::settleWindows();
  window_input::click(empty->addButton());
  // Generation starts some time after the click. With the workers held no puzzle arrives to end it
  // before the grab.
  fixture::waitUntil([&] { return empty->addFlow().generating(); });
  save("empty_kind_generating");
  app.stack().popToFirst();
}

TEST_P(AlbumScreenshots, NewGameDialog) {
  PuzzleEngine engine;
  GenerationHooks hooks;
  std::atomic<bool> release{false};
  // Takes the place of the real generator: it keeps the engine busy until the test lets go, then
  // returns no puzzle. The sleep keeps the loop from using a whole core.
  hooks.work = [&release](uintptr_t, SudokuMapType, SudokuAdjType,
                          SudokuDifficulty) -> std::optional<std::vector<int>> {
    while (!release) QThread::msleep(2);
    return std::nullopt;
  };
  auto *dialog = new NewGameDialog(engine, &app.window(), hooks);
  dialog->open();
  fixture::settleWindows();
  const QString dir = QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/screenshots");
  QDir().mkpath(dir);
  const QString prefix = dir + "/" + QString::fromLatin1(GetParam());
  // The dialog is grabbed itself, as save() takes only the main window.
  EXPECT_TRUE(dialog->grab().save(prefix + "_dialog_choosing.png"));
  window_input::click(dialog->findChild<QPushButton *>("generate"));
  fixture::settleWindows();
  EXPECT_TRUE(dialog->grab().save(prefix + "_dialog_generating.png"));
  // The work function reads this local flag by reference, so it must have returned before the test
  // leaves the scope. The order is therefore to release, wait for the engine to go idle, and only
  // then delete the dialog.
  release = true;
  fixture::waitUntil([&] { return !engine.generating(); });
  delete dialog;
}

INSTANTIATE_TEST_SUITE_P(Schemes, AlbumScreenshots, ::testing::Values("earthy", "midnight"));

namespace {

// The card of a game that cannot be read, and the messages of a full disk, in every
// scheme at the small, laptop and large sizes.
class StorageFailurePictures : public AlbumScreenshots {};

}  // namespace

TEST_P(StorageFailurePictures, UnreadableCardAndFullDiskMessages) {
  const auto games = sixGames();
  // The copy keeps the uuid of the fifth game, so saving it replaces that game instead of adding a
  // seventh.
  models::SavedGameFields broken = games[4]->fields();
  broken.puzzleBytes.resize(100);
  fixture::waitFor(
      app.scope().store().save(models::SavedGame::make(broken)).then([](auto) { return true; }));
  app.stack().push(new GameListScreen(SudokuMapType::square, SudokuAdjType::normal,
                                      SudokuDifficulty::hard, std::nullopt),
                   "list");
  const AppLocalizations &l10n = *AppLocalizations::of(&app.window());
  // Each size gives three pictures, so the four schemes make 4 x 3 x 3 = 36. The size is part of
  // the name, as in game_not_saved_480x400.
  for (const QSize size : {QSize(480, 400), QSize(1366, 768), QSize(1920, 1080)}) {
    app.window().resize(size);
    fixture::settleWindows();
    const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    save("unreadable_card_" + tag);
    widgets::showFloatingMessage(&app.window(), l10n.gameNotSaved(l10n.failureDiskFull()));
    save("game_not_saved_" + tag);
    widgets::showFloatingMessage(&app.window(),
                                 l10n.settingsNotSaved(l10n.failureNoPermission()));
    save("settings_not_saved_" + tag);
    // Clears the message before the next size, whose first picture must show the card alone.
    widgets::showFloatingMessage(&app.window(), QString(), std::chrono::milliseconds(1));
  }
  app.window().resize(480, 720);
  app.stack().popToFirst();
}

INSTANTIATE_TEST_SUITE_P(Schemes, StorageFailurePictures,
                         ::testing::Values("earthy", "marine", "classic", "midnight"));
