/*
 * Supplies the steps an album session runs on the engine and the saved-game store: write back,
 * find the record, load and stop generating. The lambdas hold the engine and store by reference,
 * so both must outlive the steps and a session made from them.
 */
#include "services/album_steps.h"

#include <QPromise>
#include <QFuture>

#include <utility>

#include "models/puzzle_state.h"
#include "services/game_snapshot.h"

namespace services {

using namespace puzzle;

models::AlbumSteps albumSteps(PuzzleEngine &engine, models::SavedGameStore &store,
                              std::function<void(const QString &uuid)> evict) {
  models::AlbumSteps steps;
  steps.writeBackTo = [&engine, &store, evict = std::move(evict)](const SavedGamePtr &game) {
    return snapshotGame(*game, engine, store).then([evict](Snapshot snapshot) {
      // The uuid comes from the snapshot, since entryFromEngine may have given the record a new
      // one. A failed save leaves no game here, so nothing is evicted.
      if (snapshot.game && evict) evict(snapshot.game->uuid);
      return snapshot.result;
    });
  };
  steps.recordFor = [&store](const SavedGamePtr &game) -> SavedGamePtr {
    // The game passed in is the fallback when the store holds no record of its uuid; the validity
    // check below applies to either.
    SavedGamePtr record = game;
    for (const SavedGamePtr &stored : store.games()) {
      if (stored->uuid == game->uuid) {
        record = stored;
        break;
      }
    }
    return models::isValidPuzzleState(record->puzzleBytes) ? record : nullptr;
  };
  steps.loadInto = [&engine](const SavedGamePtr &game) { return loadSavedGame(engine, *game); };
  steps.stopGenerating = [&engine] {
    if (!engine.generating()) return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Shared, because the callback must exist before connect() returns the connections it has to
    // cut. Cutting both lets the promise finish only once.
    auto connections =
        std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
    const auto done = [promise, connections] {
      QObject::disconnect(connections->first);
      QObject::disconnect(connections->second);
      promise->finish();
    };
    connections->first =
        QObject::connect(&engine, &PuzzleEngine::changed, &engine, [&engine, done] {
          if (!engine.generating()) done();
        });
    // An engine gone before it stopped ends the wait too.
    connections->second = QObject::connect(&engine, &QObject::destroyed, done);
    // Cancelling comes after both connections are made, so a notification sent from within this
    // call is not missed.
    engine.cancelGeneration();
    return promise->future();
  };
  return steps;
}

std::unique_ptr<models::AlbumSession> appAlbumSession(
    PuzzleEngine &engine, models::SavedGameStore &store,
    std::function<void(const QString &uuid)> evict) {
  return std::make_unique<models::AlbumSession>(albumSteps(engine, store, std::move(evict)));
}

std::unique_ptr<models::AlbumSession> appAlbumSession(PuzzleEngine &engine,
                                                      models::SavedGameStore &store,
                                                      models::ThumbnailCache &thumbnails) {
  return appAlbumSession(engine, store,
                         [&thumbnails](const QString &uuid) { thumbnails.evict(uuid); });
}

}  // namespace services
