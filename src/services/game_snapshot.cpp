/*
 * Turns the engine's current state into a saved-game record, either to write it to the store or
 * just to show it. Both routes take bytes from the engine, which may have none to give, and build
 * the record in entryFromEngine.
 */
#include "services/game_snapshot.h"

#include <QUuid>

#include <utility>

namespace services {

using namespace puzzle;

namespace {

// Decides whether the engine's state is filed under the given game. Only these three properties
// are compared, not the puzzle itself.
bool sameKind(const PuzzleEngine &engine, const models::SavedGame &game) {
  return engine.mapType() == game.mapType && engine.adjType() == game.adjType &&
         engine.difficulty() == game.difficulty;
}

}  // namespace

SavedGamePtr entryFromEngine(const PuzzleEngine &engine, const models::SavedGame &game,
                             std::vector<uint8_t> bytes,
                             const std::optional<std::vector<int>> &colorMap) {
  models::SavedGameFields f;
  if (sameKind(engine, game)) {
    f.uuid = game.uuid;
    f.created = game.created;
    f.origin = game.origin;
  } else {
    // The engine holds another kind of puzzle, so it gets an identity of its own instead of the
    // given game's uuid, creation time and origin.
    f.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    f.created = models::Timestamp::now();
  }
  f.difficulty = engine.difficulty();
  f.mapType = engine.mapType();
  f.adjType = engine.adjType();
  f.userHasWon = engine.solved();
  f.distance = engine.distance();
  f.puzzleBytes = std::move(bytes);
  // A colour map passed in wins over the engine's; liveEntry passes the game's own, while
  // snapshotGame passes none.
  f.colorMap = colorMap ? *colorMap : engine.colorMap();
  f.elapsedSeconds = engine.elapsedSeconds();
  f.digitAssistant = engine.digitAssistant();
  f.checkAnswer = engine.checkAnswer();
  f.hintsUsed = engine.hintsUsed();
  f.hadCheckError = engine.hadCheckError();
  f.receivedProgress = engine.receivedProgress();
  f.undoStack = engine.undoStack();
  f.redoStack = engine.redoStack();
  return models::SavedGame::make(std::move(f));
}

QFuture<Snapshot> snapshotGame(const models::SavedGame &game, const PuzzleEngine &engine,
                               models::SavedGameStore &store) {
  std::optional<std::vector<uint8_t>> bytes = engine.snapshotBytes();
  if (!bytes) return QtFuture::makeReadyFuture(Snapshot{});
  SavedGamePtr record = entryFromEngine(engine, game, std::move(*bytes));
  return store.save(record).then([record](FileResult result) {
    // Braced initialisers are evaluated left to right, so ok() is read before the result is moved.
    // A failed save gives a null game beside the result.
    return Snapshot{result.ok() ? record : nullptr, std::move(result)};
  });
}

SavedGamePtr liveEntry(const PuzzleEngine &engine, const models::SavedGame &game) {
  // The kind check also guarantees that the entry built below keeps the game's uuid.
  if (!engine.ffi() || engine.generating() || !sameKind(engine, game)) return nullptr;
  std::optional<std::vector<uint8_t>> bytes = engine.snapshotBytes();
  if (!bytes) return nullptr;
  return entryFromEngine(engine, game, std::move(*bytes), game.colorMap);
}

SavedGamePtr gameAsItIs(const models::AlbumSession &session, const PuzzleEngine &engine,
                        const SavedGamePtr &game) {
  const SavedGamePtr &open = session.openGame();
  // Only the open game can have newer state in the engine. Uuids are compared because two records
  // of one game may be different objects.
  if (!game || !open || open->uuid != game->uuid) return game;
  SavedGamePtr live = liveEntry(engine, *game);
  return live ? live : game;
}

}  // namespace services
