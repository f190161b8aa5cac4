// The app under a stand-in for Qt's continuation step that opens the window in which this
// Qt attaches a continuation twice: a pool thread pauses between marking a future finished
// and running its continuation, and the user-interface thread attaches its continuations
// late, once the future has finished. A continuation attached to a future that a pool thread
// finishes then runs twice and the second run crashes; the app must never attach to one.

#include <QCoreApplication>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QTest>
#include <QThread>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "game_fixture.h"
#include "models/app_settings.h"
#include "models/folder_writer.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "models/thumbnail_cache.h"
#include "picture_bytes.h"
#include "screens/album/startup.h"
#include "screens/crop/grid_crop_screen.h"
#include "screens/shell/grivelle_app.h"

namespace {

using std::chrono::milliseconds;

// The two times work together: the attaching thread waits up to 10 ms for the future to finish,
// and the finishing thread then holds still for 30 ms. A future finished after 5 ms is noticed
// about 1 ms later, so the attach falls well inside the pause.
constexpr milliseconds kFinishingPause{30};
constexpr milliseconds kLateAttach{10};

// Atomic because pool threads count too. The counters only grow, so a test compares them with
// values it read at its start.
std::atomic<int> pausedFinishes{0};
std::atomic<int> lateAttaches{0};

// With no application yet, every thread counts as a pool thread.
bool onMainThread() {
  const QCoreApplication *app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

template <typename F>
F realOf(const char *name) {
  void *function = dlsym(RTLD_NEXT, name);
  if (function == nullptr) std::abort();
  return reinterpret_cast<F>(function);
}

using Continuation = std::function<void(const QFutureInterfaceBase &)>;

}  // namespace

// The stand-ins take the place of Qt's for every call made from this program.
void QFutureInterfaceBase::runContinuation() const {
  // Looked up once, on the first call. The mangled name must match Qt's signature exactly, and the
  // object is passed as an ordinary first argument.
  static const auto real = realOf<void (*)(const QFutureInterfaceBase *)>(
      "_ZNK20QFutureInterfaceBase15runContinuationEv");
  if (!onMainThread()) {
    ++pausedFinishes;
    std::this_thread::sleep_for(kFinishingPause);
  }
  real(this);
}

void QFutureInterfaceBase::setContinuation(Continuation func,
                                           QFutureInterfaceBasePrivate *continuationFutureData) {
  static const auto real =
      realOf<void (*)(QFutureInterfaceBase *, Continuation, QFutureInterfaceBasePrivate *)>(
          "_ZN20QFutureInterfaceBase15setContinuationESt8functionIFvRKS_"
          "EEP27QFutureInterfaceBasePrivate");
  if (onMainThread()) {
    ++lateAttaches;
    // Attaching goes ahead after 10 ms even if the future is still unfinished, so a slow future
    // delays the user-interface thread but never blocks it.
    const auto until = std::chrono::steady_clock::now() + kLateAttach;
    while (!isFinished() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(milliseconds(1));
  }
  real(this, std::move(func), continuationFutureData);
}

using namespace fixture;
using namespace models;

namespace {

// Each n gives its own uuid, but the puzzle is the same for all, so the games can only be told
// apart by uuid.
SavedGamePtr gameOf(int n) {
  SavedGameFields fields;
  fields.uuid = uuidFor(n);
  fields.puzzleBytes = stateFromClues(kClassicPuzzle);
  fields.distance = 51;
  fields.created = Timestamp::now();
  return SavedGame::make(fields);
}

// Polls the future instead of attaching to it, since a continuation attached here would itself
// fall into the window under test.
template <typename T>
bool finished(const QFuture<T> &future) {
  return waitUntil([&] { return future.isFinished(); }, 30000);
}

}  // namespace

TEST(ContinuationRace, TheStandInIsInPlace) {
  ensureWidgetApplication();
  const int paused = pausedFinishes;
  const int late = lateAttaches;
  QPromise<int> promise;
  QFuture<int> future = promise.future();
  promise.start();
  int runs = 0;
  QFuture<void> next = future.then([&runs](int) { ++runs; });
  // Finishing on another thread takes the pausing path. The continuation runs there too, and
  // join() makes its write to runs visible before the checks.
  std::thread([&promise] {
    promise.addResult(1);
    promise.finish();
  }).join();
  // Not an exact count: finishing the future that then() returned goes through the same function
  // and pauses again.
  EXPECT_GT(pausedFinishes, paused);
  EXPECT_EQ(lateAttaches, late + 1);
  EXPECT_EQ(runs, 1);
}

TEST(ContinuationRace, FirstStartSavesAndThumbnailsSurvive) {
  ensureWidgetApplication();
  QTemporaryDir dir;
  const QString folder = dir.path();
  {
    screens::GrivelleApp app(widgets::AppScope::Options{folder, {}, {}});
    app.resize(1024, 700);
    app.show();
    widgets::AppScope &scope = app.scope();
    // The start-up run done too: its duplicate repair would take the same puzzles saved
    // below for duplicates.
    ASSERT_TRUE(waitUntil(
        [&] {
          return scope.settings().loaded() && scope.store().loaded() && scope.queue().loaded() &&
                 screens::detail::Startup::of(scope.store(), scope.queue())->done().isFinished();
        },
        60000));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/queues/asset_prefill.json")));

    std::vector<QFuture<FileResult>> saves;
    // All twelve saves are started before any is waited for, so their finishes can overlap with
    // each other and with the settings save.
    for (int n = 1; n <= 12; ++n) saves.push_back(scope.store().save(gameOf(n)));
    scope.settings().setAnimationSpeed(AnimationSpeed::fast);
    QFuture<FileResult> settingsSaved = scope.settings().save();
    for (const QFuture<FileResult> &save : saves) {
      ASSERT_TRUE(finished(save));
      EXPECT_TRUE(save.result().ok()) << save.result().error.toStdString();
    }
    ASSERT_TRUE(finished(settingsSaved));
    EXPECT_TRUE(settingsSaved.result().ok());
    ASSERT_GE(scope.store().games().size(), 12u);

    std::vector<QFuture<QImage>> pictures;
    for (const SavedGamePtr &game : scope.store().games())
      pictures.push_back(scope.thumbnails().get(game));
    for (const QFuture<QImage> &picture : pictures) {
      ASSERT_TRUE(finished(picture));
      EXPECT_FALSE(picture.result().isNull());
    }
  }
  // The app is gone by now, but its writes may still be under way; they must be on disk before the
  // folder is read again. Deferred deletions are then delivered by hand, as no event loop is
  // running here to do it.
  FolderWriter::shared().waitForPending();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The saves came back at the next start.
  SavedGameStore again(folder);
  // A new store has nothing in memory, so whatever it lists was read from the folder.
  ASSERT_TRUE(finished(again.load()));
  for (int n = 1; n <= 12; ++n) {
    EXPECT_TRUE(std::any_of(again.games().begin(), again.games().end(),
                            [n](const SavedGamePtr &game) { return game->uuid == uuidFor(n); }))
        << n;
  }
}

TEST(ContinuationRace, TheCropPageOpensAndTurnsItsPicture) {
  AppFixture app;
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The sides differ so that a quarter turn can be seen in the size: 300x200 becomes 200x300.
  auto *screen = new screens::GridCropScreen(
      encodePicture(image, "jpeg"), [](const screens::ScannedGrid &) { return new QWidget; });
  app.stack().push(screen, QStringLiteral("crop"));
  app.window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window()));
  // Opening and turning are waited for separately, so that rotate is called on a page that has its
  // picture and is idle.
  ASSERT_TRUE(waitUntil([&] { return screen->hasPicture() && !screen->busy(); }, 30000));
  screen->rotate(true);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }, 30000));
  EXPECT_EQ(screen->pictureSize(), QSize(200, 300));
}
