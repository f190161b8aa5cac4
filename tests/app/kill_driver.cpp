// The app as main() starts and ends it, with a hand that plays it: after the album has
// loaded it opens the first game and places digits through clicks on the board and the
// keypad ("play"), deletes the album's games one after another ("delete"), latches the
// check key with its tock ("tock") or places the solution's digits up to the win and its
// sound ("win"). Every step is printed, with the monotonic time in milliseconds, once the
// app has taken it; then the app runs on until the test that started this program kills it
// or ends it with a signal, which ends it as it ends the app.

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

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
#include "screens/shell/app_exit.h"
#include "screens/shell/grivelle_app.h"
#include "services/error_log.h"
#include "services/sound_service.h"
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

QPointer<QWidget> shownWindow;

// A signal closed the window: the app is ending.
bool ending() { return !shownWindow || !shownWindow->isVisible(); }

// False when the time ran out or the app began to end.
bool waitFor(const std::function<bool()> &done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs || ending()) return false;
    QTest::qWait(20);
  }
  return true;
}

// False when the app began to end during the pause.
bool pause(int ms) {
  QTest::qWait(ms);
  return !ending();
}

// What a hand leaves to main: nothing while the app runs on, else the status to end with.
using Outcome = std::optional<int>;
constexpr int kEnded = 0;

screens::detail::DigitKey *visibleKey(QWidget *body, int digit) {
  for (auto *key : body->findChildren<screens::detail::DigitKey *>())
    if (key->digit() == digit && key->isVisible()) return key;
  return nullptr;
}

// The album's first game, open with its board shown; null when it did not open.
screens::GameScreen *openFirstGame(screens::GrivelleApp &app, models::SavedGamePtr &game) {
  auto &scope = app.scope();
  game = scope.store().games().front();
  (void)scope.session().open(game);
  screens::GameScreen *screen = nullptr;
  if (!waitFor(
          [&] {
            screen = app.findChild<screens::GameScreen *>();
            return screen && screen->isVisible() && screen->body() && screen->body()->isVisible() &&
                   scope.engine().ffi();
          },
          20000))
    return nullptr;
  if (!pause(300)) return nullptr;
  return screen;
}

// Clicks the cell and then the digit's key; false, said, when the cell does not take it.
bool place(screens::GameScreen &screen, widgets::PuzzleGrid &grid, puzzle::PuzzleEngine &engine,
           int cell, int digit) {
  window_input::click(grid.cell(cell));
  auto *key = visibleKey(screen.body(), digit);
  if (!key) {
    say(QStringLiteral("failed: no key %1").arg(digit));
    return false;
  }
  window_input::click(key);
  const std::optional<puzzle::CellData> after = engine.cell(cell);
  if (!after || after->userDigit != digit) {
    say(QStringLiteral("failed: cell %1 did not take %2").arg(cell).arg(digit));
    return false;
  }
  return true;
}

Outcome play(screens::GrivelleApp &app, const QString &mode, int pauseMs, int maxMoves) {
  models::SavedGamePtr game;
  screens::GameScreen *screen = openFirstGame(app, game);
  if (!screen) {
    if (ending()) return kEnded;
    say(QStringLiteral("failed: the game did not open"));
    return 2;
  }
  auto *grid = qobject_cast<widgets::PuzzleGrid *>(screen->body()->board());
  if (!grid) {
    say(QStringLiteral("failed: no board"));
    return 2;
  }
  puzzle::PuzzleEngine &engine = app.scope().engine();
  const QString audio = services::SoundService::instance().audioOk() ? QStringLiteral("audio on")
                                                                     : QStringLiteral("audio off");
  say(QStringLiteral("ready %1").arg(game->uuid));
  if (mode == QLatin1String("tock")) {
    // A secondary click latches the check at once, with the tock.
    auto *check = screen->body()->findChild<screens::detail::CheckKey *>();
    if (!check || !check->isVisible()) {
      say(QStringLiteral("failed: no check key"));
      return 2;
    }
    window_input::secondaryClick(check);
    say(QStringLiteral("sound tock, ") + audio);
    return std::nullopt;
  }
  const bool win = mode == QLatin1String("win");
  int moves = 0;
  for (int cell = 0; cell < 81 && moves < maxMoves; ++cell) {
    const std::optional<puzzle::CellData> data = engine.cell(cell);
    if (!data || data->given || data->userDigit != 0) continue;
    // Never the solution when playing, so the game is not won on the way.
    int digit = 1 + (cell % 9);
    if (digit == data->solution) digit = digit % 9 + 1;
    if (win) digit = data->solution;
    if (!place(*screen, *grid, engine, cell, digit)) return 2;
    if (win) continue;
    say(QStringLiteral("move %1 %2 %3").arg(++moves).arg(cell).arg(digit));
    if (!pause(pauseMs)) return kEnded;
  }
  if (win) {
    if (!engine.solved()) {
      say(QStringLiteral("failed: the game was not won"));
      return 2;
    }
    say(QStringLiteral("sound win, ") + audio);
    return std::nullopt;
  }
  say(QStringLiteral("done"));
  return std::nullopt;
}

Outcome deleteAll(screens::GrivelleApp &app) {
  models::SavedGameStore &store = app.scope().store();
  say(QStringLiteral("ready"));
  while (!store.games().empty()) {
    const QString uuid = store.games().back()->uuid;
    say(QStringLiteral("deleting %1").arg(uuid));
    QFuture<models::FileResult> done = store.deleteGame(uuid);
    if (!waitFor([&] { return done.isFinished(); }, 20000) || !done.result().ok()) {
      if (ending()) return kEnded;
      say(QStringLiteral("failed: %1 was not deleted").arg(uuid));
      return 2;
    }
    say(QStringLiteral("deleted %1").arg(uuid));
  }
  say(QStringLiteral("done"));
  return std::nullopt;
}

Outcome run(screens::GrivelleApp &window, const QString &mode, int pauseMs, int maxMoves) {
  auto &scope = window.scope();
  if (!waitFor(
          [&] {
            return scope.store().loaded() && scope.queue().loaded() &&
                   !scope.store().games().empty();
          },
          30000)) {
    if (ending()) return kEnded;
    say(QStringLiteral("failed: the album did not load"));
    return 2;
  }
  // The start-up run's repair and seeding go first.
  if (!pause(500)) return kEnded;
  if (mode == QLatin1String("play") || mode == QLatin1String("tock") ||
      mode == QLatin1String("win"))
    return play(window, mode, pauseMs, maxMoves);
  if (mode == QLatin1String("delete")) return deleteAll(window);
  say(QStringLiteral("failed: say play, delete, tock or win"));
  return 2;
}

}  // namespace

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  util::setPictureAllocationLimit();
  screens::endOnSignals(application);
  services::installErrorLog();
  QApplication::setApplicationName(QStringLiteral("Grivelle"));
  QApplication::setApplicationVersion(appVersionText());
  initAppVersion();
  const QStringList arguments = QCoreApplication::arguments();
  const QString mode = arguments.value(1);
  const int pauseMs = arguments.value(2, QStringLiteral("150")).toInt();
  // Play stops after this many moves.
  const int maxMoves = arguments.value(3, QStringLiteral("81")).toInt();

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
  shownWindow = window.get();
  const Outcome outcome = run(*window, mode, pauseMs, maxMoves);
  // A signal that came during the hand's steps has ended the event loops already.
  const int status = outcome ? *outcome : QApplication::exec();
  screens::endRun(status, std::move(window));
}
