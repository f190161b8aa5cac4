#pragma once

#include <QFuture>

#include <cstdint>
#include <optional>
#include <vector>

#include "models/album_session.h"
#include "models/folder_writer.h"
#include "models/saved_game.h"
#include "models/saved_game_store.h"
#include "puzzle/game/puzzle_engine.h"

namespace services {

using models::FileResult;
using models::SavedGamePtr;

// A new record of the engine's state for the game. Of the game's own kind it keeps the
// game's uuid, creation time and origin; of another kind it is a new game. colorMap
// defaults to the engine's colours.
SavedGamePtr entryFromEngine(const puzzle::PuzzleEngine &engine, const models::SavedGame &game,
                             std::vector<uint8_t> bytes,
                             const std::optional<std::vector<int>> &colorMap = std::nullopt);

// The record written, or null with success when the engine holds no puzzle; a failed
// save as the result.
struct Snapshot {
  SavedGamePtr game;
  FileResult result;
};

// Stores the engine's state as the game.
QFuture<Snapshot> snapshotGame(const models::SavedGame &game, const puzzle::PuzzleEngine &engine,
                               models::SavedGameStore &store);

// The game as the engine holds it now, with the stored colours; null unless the engine
// holds a puzzle of the game's kind and is not generating. Uuids are not compared.
SavedGamePtr liveEntry(const puzzle::PuzzleEngine &engine, const models::SavedGame &game);

// The live record when the game is the session's open game, else the game.
SavedGamePtr gameAsItIs(const models::AlbumSession &session, const puzzle::PuzzleEngine &engine,
                        const SavedGamePtr &game);

}  // namespace services
