// The start-up run in a fresh documents folder: from empty to a seeded album with the
// packaged archive, a second start over the same folder, and a list of 100 games to its
// first painted frame.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "screens/album/game_list_screen.h"
#include "screens/album/startup.h"
#include "screens/game/new_game_dialog.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/page_stack.h"

namespace {

using namespace puzzle;

// Handling events while waiting is what lets work queued to this thread finish. A wait that runs
// out returns false after two minutes by default.
bool waitUntil(const std::function<bool()> &done, int ms = 120000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  return done();
}

// A window holding the app-wide objects over the folder; the workers are held back so
// that only the run itself is timed.
struct Host {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  widgets::AppScope *scope;
  widgets::PageStack *stack;
  Host(const QString &folder, const QString &archive) {
    window->resize(480, 800);
    scope = new widgets::AppScope(window.get(), {folder, folder + "/queues", archive});
    auto *layout = new QVBoxLayout(window.get());
    stack = new widgets::PageStack(window.get());
    layout->addWidget(stack);
    LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale("en")));
    models::PuzzleQueueStore::WorkerSetup setup;
    // One hour, far longer than a single wait here lasts.
    setup.startDelayMs = 3600000;
    scope->queue().setWorkerSetup(setup);
  }
  // The scope is disposed of while its window still exists, and then the window goes. No event
  // loop is running at this point, so objects waiting on `deleteLater` are deleted by sending
  // those events by hand; otherwise they could linger into the next `Host`, which may use the same
  // folder.
  ~Host() {
    scope->dispose();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Covers both obtaining the run and waiting for it to finish. `run` is held as a local so that
  // it can be asked until the end.
  qint64 startUp() {
    QElapsedTimer clock;
    clock.start();
    auto run = screens::detail::Startup::of(scope->store(), scope->queue());
    waitUntil([&] { return run->done().isFinished(); });
    return clock.elapsed();
  }
};

class FirstPaint : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject *, QEvent *event) override {
    // The filter sees the event before the widget does, but the waiting loop looks at `painted`
    // only after `processEvents` returns, so the measured time includes the painting itself.
    // Returning false lets the event through to the page.
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_first_start <asset folder>\n");
    return 2;
  }
  const QString archive = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/queues/queues.z");
  QTemporaryDir documents;
  const QString folder = documents.path() + "/GrivelleGames";

  qint64 first = 0;
  size_t games = 0;
  {
    // The block destroys this host before the second one opens the same folder, so the second
    // start sees only what the first left on disk.
    Host host(folder, archive);
    first = host.startUp();
    games = host.scope->store().games().size();
  }
  qint64 second = 0;
  size_t after = 0;
  {
    Host host(folder, archive);
    second = host.startUp();
    after = host.scope->store().games().size();
  }
  // Zero means the second start left the number of games as it was.
  std::printf("second start added %zu games\n", after - games);

  // A list of 100 games of one kind, from push to its first painted frame.
  qint64 list = 0;
  {
    QTemporaryDir other;
    Host host(other.path() + "/GrivelleGames", other.path() + "/none.z");
    // Only the store is loaded here, without the start-up run, so this host is not seeded and its
    // games are the ones saved below.
    waitUntil([&] { return host.scope->store().load().isFinished(); });
    Host filler(folder, archive);
    filler.startUp();
    // The seeded folder supplies one game as a template; there must be at least one, since `front`
    // on an empty list is undefined.
    const models::SavedGamePtr model = filler.scope->store().games().front();
    for (int i = 0; i < 100; ++i) {
      models::SavedGameFields f = model->fields();
      // A new identifier makes each copy a separate game. The kind is then set to the one the list
      // is opened for, and the optional codes carried over from the template are cleared.
      f.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
      f.mapType = SudokuMapType::square;
      f.adjType = SudokuAdjType::normal;
      f.difficulty = SudokuDifficulty::hard;
      f.mapTypeCode.reset();
      f.adjTypeCode.reset();
      f.difficultyCode.reset();
      auto saved = host.scope->store().save(models::SavedGame::make(f));
      // Each save finishes before the next begins, so none is still running when the list is
      // timed.
      waitUntil([&] { return saved.isFinished(); });
    }
    host.stack->push(new QWidget, "root");
    host.window->show();
    // The window is already visible with an empty root page, so showing it is not part of the
    // list's time.
    waitUntil([&] { return host.window->isVisible(); });
    FirstPaint paint;
    QElapsedTimer clock;
    // Started before the page is constructed, so building it counts too. The filter goes on before
    // the push, so the first paint cannot be missed.
    clock.start();
    auto *page = new screens::GameListScreen(SudokuMapType::square, SudokuAdjType::normal,
                                             SudokuDifficulty::hard, std::nullopt);
    page->installEventFilter(&paint);
    host.stack->push(page, "list");
    waitUntil([&] { return paint.painted; });
    list = clock.elapsed();
  }
  std::printf("first_start_ms: %lld games: %zu second_start_ms: %lld list_open_ms: %lld\n",
              static_cast<long long>(first), games, static_cast<long long>(second),
              static_cast<long long>(list));
  return 0;
}
