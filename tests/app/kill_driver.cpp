// The app as main() starts it, with a hand that plays it: after the album has loaded it
// opens the first game and places digits through clicks on the board and the keypad
// ("play"), or deletes the album's games one after another ("delete"). Every step is
// printed, with the monotonic time in milliseconds, once the app has taken it; the test
// that starts this program kills it.

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

#include "app_version.h"
#include "models/album_session.h"
#include "models/saved_game_store.h"
#include "platform/group_map_installer.h"
#include "puzzle/binding/engine_library.h"
#include "puzzle/binding/puzzle_ffi_generation.h"
#include "puzzle/game/puzzle_engine.h"
#include "screens/game/game_body.h"
#include "screens/game/game_keys.h"
#include "screens/game/game_screen.h"
#include "screens/shell/grivelle_app.h"
#include "services/error_log.h"
#include "util/picture_allocation.h"
#include "widgets/board/cell_widget.h"
#include "widgets/board/puzzle_grid.h"
#include "window_input.h"

namespace {

long long monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void say(const QString &line) {
  std::printf("%lld %s\n", monotonicMs(), qPrintable(line));
  std::fflush(stdout);
}

bool waitFor(const std::function<bool()> &done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QTest::qWait(20);
  }
  return true;
}

screens::detail::DigitKey *visibleKey(QWidget *body, int digit) {
  for (auto *key : body->findChildren<screens::detail::DigitKey *>())
    if (key->digit() == digit && key->isVisible()) return key;
  return nullptr;
}

int play(screens::GrivelleApp &app, int pauseMs) {
  auto &scope = app.scope();
  models::SavedGamePtr game = scope.store().games().front();
  (void)scope.session().open(game);
  screens::GameScreen *screen = nullptr;
  if (!waitFor(
          [&] {
            screen = app.findChild<screens::GameScreen *>();
            return screen && screen->isVisible() && screen->body() && screen->body()->isVisible() &&
                   scope.engine().ffi();
          },
          20000)) {
    say(QStringLiteral("failed: the game did not open"));
    return 2;
  }
  QTest::qWait(300);
  auto *grid = qobject_cast<widgets::PuzzleGrid *>(screen->body()->board());
  if (!grid) {
    say(QStringLiteral("failed: no board"));
    return 2;
  }
  puzzle::PuzzleEngine &engine = scope.engine();
  say(QStringLiteral("ready %1").arg(game->uuid));
  int moves = 0;
  for (int cell = 0; cell < 81; ++cell) {
    const std::optional<puzzle::CellData> data = engine.cell(cell);
    if (!data || data->given || data->userDigit != 0) continue;
    // Never the solution, so the game is not won on the way.
    int digit = 1 + (cell % 9);
    if (digit == data->solution) digit = digit % 9 + 1;
    window_input::click(grid->cell(cell));
    auto *key = visibleKey(screen->body(), digit);
    if (!key) {
      say(QStringLiteral("failed: no key %1").arg(digit));
      return 2;
    }
    window_input::click(key);
    const std::optional<puzzle::CellData> after = engine.cell(cell);
    if (!after || after->userDigit != digit) {
      say(QStringLiteral("failed: cell %1 did not take %2").arg(cell).arg(digit));
      return 2;
    }
    say(QStringLiteral("move %1 %2 %3").arg(++moves).arg(cell).arg(digit));
    QTest::qWait(pauseMs);
  }
  say(QStringLiteral("done"));
  QTest::qWait(600000);
  return 0;
}

int deleteAll(screens::GrivelleApp &app) {
  models::SavedGameStore &store = app.scope().store();
  say(QStringLiteral("ready"));
  while (!store.games().empty()) {
    const QString uuid = store.games().back()->uuid;
    say(QStringLiteral("deleting %1").arg(uuid));
    QFuture<models::FileResult> done = store.deleteGame(uuid);
    if (!waitFor([&] { return done.isFinished(); }, 20000) || !done.result().ok()) {
      say(QStringLiteral("failed: %1 was not deleted").arg(uuid));
      return 2;
    }
    say(QStringLiteral("deleted %1").arg(uuid));
  }
  say(QStringLiteral("done"));
  QTest::qWait(600000);
  return 0;
}

}  // namespace

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  util::setPictureAllocationLimit();
  services::installErrorLog();
  QApplication::setApplicationName(QStringLiteral("Grivelle"));
  QApplication::setApplicationVersion(appVersionText());
  initAppVersion();
  const QStringList arguments = QCoreApplication::arguments();
  const QString mode = arguments.value(1);
  const int pauseMs = arguments.value(2, QStringLiteral("150")).toInt();

  try {
    puzzle::engine_library::resolveAll();
    if (auto failure = platform::GroupMapInstaller::initGroupMaps(
            platform::GroupMapInstaller::processEnvironment(
                [](const QString &folder) { puzzle::setGroupMapsDir(folder); }))) {
      say(QStringLiteral("failed: %1").arg(*failure));
      return 2;
    }
  } catch (const std::exception &error) {
    say(QStringLiteral("failed: %1").arg(QString::fromUtf8(error.what())));
    return 2;
  }

  auto window = std::make_unique<screens::GrivelleApp>();
  window->resize(1024, 768);
  window->show();
  auto &scope = window->scope();
  if (!waitFor(
          [&] {
            return scope.store().loaded() && scope.queue().loaded() &&
                   !scope.store().games().empty();
          },
          30000)) {
    say(QStringLiteral("failed: the album did not load"));
    return 2;
  }
  // The start-up run's repair and seeding go first.
  QTest::qWait(500);
  if (mode == QLatin1String("play")) return play(*window, pauseMs);
  if (mode == QLatin1String("delete")) return deleteAll(*window);
  say(QStringLiteral("failed: say play or delete"));
  return 2;
}
